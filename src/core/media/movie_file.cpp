#include "core/media/movie_file.h"

#include <QFile>

#include "core/media/ffmpeg_library.h"
#include "core/media/media_log.h"

namespace MovieFile {

namespace {

bool startsWithEbml(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    static constexpr char kMagic[] = {'\x1a', '\x45', '\xdf', '\xa3'};
    return file.read(sizeof kMagic) == QByteArray::fromRawData(kMagic, sizeof kMagic);
}

}  // namespace

void Closer::operator()(AVFormatContext* context) const {
    Ffmpeg::get()->avformat_close_input(&context);
}

Input open(const QString& path) {
    const Ffmpeg* av = Ffmpeg::get();
    if (!av || path.isEmpty()) return {};
    // The demuxer is named rather than guessed: a picture or a text file given a
    // movie name is not a movie, and guessing would read it as one. Matroska and
    // WebM announce themselves with the EBML magic; anything else must be QuickTime.
    const AVInputFormat* demuxer =
        av->av_find_input_format(startsWithEbml(path) ? "matroska" : "mov");
    if (!demuxer) return {};

    AVDictionary* options = nullptr;
    av->av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit protocol keeps a ':' in a file name from being read as one.
    const QByteArray url = "file:" + QFile::encodeName(path);
    AVFormatContext* context = nullptr;
    const int status = av->avformat_open_input(&context, url.constData(), demuxer, &options);
    av->av_dict_free(&options);
    if (status < 0) {
        qCDebug(lcMedia) << "cannot open movie" << path << status;
        return {};
    }
    return Input(context);
}

}  // namespace MovieFile
