#include "core/media/ffmpeg_library.h"

#include <QLibrary>
#include <QList>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "core/media/media_log.h"

namespace {

// FFmpeg writes its complaints to stderr; here they go to the media log, off by
// default.
void logLine(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING || !lcMedia().isDebugEnabled()) return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcMedia, "ffmpeg: %s", text);
}

std::unique_ptr<Ffmpeg> load() {
    // A loaded library stays loaded when its QLibrary goes.
    QLibrary avutil(QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR);
    QLibrary avcodec(QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR);
    QLibrary avformat(QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR);
    QLibrary swscale(QStringLiteral("swscale"), LIBSWSCALE_VERSION_MAJOR);
    const QList<QLibrary*> libraries{&avutil, &avcodec, &avformat, &swscale};
    for (QLibrary* library : libraries) {
        if (!library->load()) {
            qCDebug(lcMedia) << "cannot load" << library->fileName() << library->errorString();
            return nullptr;
        }
    }
    auto resolve = [&libraries](const char* name) -> QFunctionPointer {
        for (QLibrary* library : libraries) {
            if (QFunctionPointer function = library->resolve(name)) return function;
        }
        qCDebug(lcMedia) << "FFmpeg lacks" << name;
        return nullptr;
    };

    auto ffmpeg = std::make_unique<Ffmpeg>();
    bool complete = true;
#define ZZ_FFMPEG_RESOLVE(name)                                         \
    ffmpeg->name = reinterpret_cast<decltype(&::name)>(resolve(#name)); \
    complete = complete && ffmpeg->name;
    ZZ_FFMPEG_FUNCTIONS(ZZ_FFMPEG_RESOLVE)
#undef ZZ_FFMPEG_RESOLVE
    if (!complete) return nullptr;
    ffmpeg->av_log_set_callback(logLine);
    return ffmpeg;
}

}  // namespace

const Ffmpeg* Ffmpeg::get() {
    static const std::unique_ptr<Ffmpeg> ffmpeg = load();
    return ffmpeg.get();
}
