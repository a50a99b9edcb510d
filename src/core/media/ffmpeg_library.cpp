/*
 * Loads FFmpeg's four libraries once, on first use, at their headers' major versions, and resolves
 * every listed function into one shared table. It also routes FFmpeg's own log output into the
 * media log.
 */
#include "core/media/ffmpeg_library.h"

#include <cstdarg>
#include <cstdio>

#include "core/media/media_log.h"
#include "core/runtime/runtime_library.h"

namespace {

// FFmpeg writes its complaints to stderr; here they go to the media log, off by
// default.
void logLine(void*, int level, const char* format, va_list args) {
    // Levels above warning are informational chatter and are dropped; when the media log's debug
    // output is off, formatting is skipped altogether.
    if (level > AV_LOG_WARNING || !lcMedia().isDebugEnabled()) return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcMedia, "ffmpeg: %s", text);
}

}  // namespace

const Ffmpeg* Ffmpeg::get() {
    // A function-local static is initialised once, even when several threads call at once; a
    // failed load leaves it null for the rest of the run.
    static const std::unique_ptr<Ffmpeg> ffmpeg =
        RuntimeLibrary::load<Ffmpeg>({{"avutil", LIBAVUTIL_VERSION_MAJOR},
                                      {"avcodec", LIBAVCODEC_VERSION_MAJOR},
                                      {"avformat", LIBAVFORMAT_VERSION_MAJOR},
                                      {"swscale", LIBSWSCALE_VERSION_MAJOR}},
                                     lcMedia(), [](RuntimeLibrary& library, Ffmpeg& table) {
                                         ZZ_FFMPEG_FUNCTIONS(ZZ_LIBRARY_RESOLVE)
                                         if (!library.complete()) return false;
                                         // The callback is installed only once every function
                                         // resolved, so a partial table never redirects the log.
                                         table.av_log_set_callback(logLine);
                                         return true;
                                     });
    return ffmpeg.get();
}
