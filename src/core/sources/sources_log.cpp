#include "core/sources/sources_log.h"

// Defines the sources category, which by default shows only critical messages and above.
Q_LOGGING_CATEGORY(lcSources, "zivozorid.sources", QtCriticalMsg)
