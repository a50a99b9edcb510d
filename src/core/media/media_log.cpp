#include "core/media/media_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

Q_LOGGING_CATEGORY(lcMedia, "zivozorid.media", QtCriticalMsg)

namespace {

void ffmpegLog(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING || !lcMedia().isDebugEnabled()) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    qCDebug(lcMedia, "ffmpeg: %s", line);
}

}  // namespace

namespace MediaLog {

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(ffmpegLog); });
}

}  // namespace MediaLog
