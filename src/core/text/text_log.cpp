/*
 * Defines the text category; below critical, messages stay off unless enabled.
 */
#include "core/text/text_log.h"

Q_LOGGING_CATEGORY(lcText, "zivozorid.text", QtCriticalMsg)
