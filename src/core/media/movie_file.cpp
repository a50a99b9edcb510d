#include "core/media/movie_file.h"

#include <QFile>

#include "core/media/media_log.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace MovieFile {

void Closer::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}

Input open(const QString& path) {
    MediaLog::routeFfmpegLog();
    if (path.isEmpty()) return {};
    // The demuxer is named rather than guessed: a picture or a text file given a
    // movie name is not a movie, and guessing would read it as one.
    static const AVInputFormat* const mov = av_find_input_format("mov");
    if (!mov) return {};

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit protocol keeps a ':' in a file name from being read as one.
    const QByteArray url = "file:" + QFile::encodeName(path);
    AVFormatContext* context = nullptr;
    const int status = avformat_open_input(&context, url.constData(), mov, &options);
    av_dict_free(&options);
    if (status < 0) {
        qCDebug(lcMedia) << "cannot open movie" << path << status;
        return {};
    }
    return Input(context);
}

}  // namespace MovieFile
