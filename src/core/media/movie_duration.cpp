#include "core/media/movie_duration.h"

#include "core/media/ffmpeg_library.h"
#include "core/media/movie_file.h"

namespace MovieDuration {

namespace {

std::optional<double> containerSeconds(const AVFormatContext* input) {
    if (input->duration == AV_NOPTS_VALUE || input->duration <= 0) return std::nullopt;
    return double(input->duration) / AV_TIME_BASE;
}

std::optional<double> longestStreamSeconds(const AVFormatContext* input) {
    std::optional<double> longest;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) continue;
        if (stream->time_base.num <= 0 || stream->time_base.den <= 0) continue;
        const double seconds = double(stream->duration) * av_q2d(stream->time_base);
        if (!longest || seconds > *longest) longest = seconds;
    }
    return longest;
}

}  // namespace

std::optional<double> seconds(const QString& path) {
    const MovieFile::Input input = MovieFile::open(path);
    if (!input) return std::nullopt;
    if (auto s = containerSeconds(input.get())) return s;
    if (auto s = longestStreamSeconds(input.get())) return s;
    // Only a header without any length makes it worth reading packets.
    if (Ffmpeg::get()->avformat_find_stream_info(input.get(), nullptr) < 0) return std::nullopt;
    if (auto s = containerSeconds(input.get())) return s;
    return longestStreamSeconds(input.get());
}

}  // namespace MovieDuration
