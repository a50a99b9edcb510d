/*
 * Defines the media log category; only critical messages show by default.
 */
#include "core/media/media_log.h"

Q_LOGGING_CATEGORY(lcMedia, "zivozorid.media", QtCriticalMsg)
