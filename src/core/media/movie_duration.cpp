/*
 * Finds a movie's length in seconds by trying cheap sources in turn: the container's duration, the
 * longest stream's duration, then the timestamps of packets near the end of the file. Only last
 * does FFmpeg's stream probing run, after which the first two are asked again. Each helper returns
 * nullopt rather than a zero or negative length.
 */
#include "core/media/movie_duration.h"

#include <QFileInfo>
#include <algorithm>

#include "core/media/ffmpeg_library.h"
#include "core/media/movie_file.h"

namespace MovieDuration {

namespace {

std::optional<double> containerSeconds(const AVFormatContext* input) {
    if (input->duration == AV_NOPTS_VALUE || input->duration <= 0) return std::nullopt;
    // AV_TIME_BASE counts microseconds, so a duration of 90,000,000 gives 90.0 seconds.
    return double(input->duration) / AV_TIME_BASE;
}

std::optional<double> longestStreamSeconds(const AVFormatContext* input) {
    std::optional<double> longest;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) continue;
        if (stream->time_base.num <= 0 || stream->time_base.den <= 0) continue;
        // A stream's duration counts in its own time base; for example, 2,700,000 ticks at 1/90000
        // make 30 seconds.
        const double seconds = double(stream->duration) * av_q2d(stream->time_base);
        if (!longest || seconds > *longest) longest = seconds;
    }
    return longest;
}

// A recording written live (WebM from a desktop recorder, a file still growing)
// has no length in its header. Its last packets, read from the file's tail,
// tell how far it goes without reading it through.
std::optional<double> lastPacketSeconds(AVFormatContext* input, qint64 fileSize) {
    constexpr qint64 kTail = 512 * 1024;
    constexpr int kMaxPackets = 20000;
    const Ffmpeg* av = Ffmpeg::get();
    if (fileSize <= 0) return std::nullopt;
    // With stream -1 and AVSEEK_FLAG_BYTE the target is a byte position: 512 KiB before the end,
    // or the start of a smaller file.
    if (av->av_seek_frame(input, -1, std::max<qint64>(0, fileSize - kTail), AVSEEK_FLAG_BYTE) < 0)
        return std::nullopt;
    AVPacket* packet = av->av_packet_alloc();
    if (!packet) return std::nullopt;
    std::optional<double> end;
    // Reads to the end of the file, or at most 20,000 packets, keeping the latest end time found
    // over all streams.
    for (int i = 0; i < kMaxPackets && av->av_read_frame(input, packet) >= 0; ++i) {
        const AVStream* stream = input->streams[packet->stream_index];
        const AVRational base = stream->time_base;
        if (packet->pts != AV_NOPTS_VALUE && base.num > 0 && base.den > 0) {
            // A packet ends at its pts plus its duration, less the stream's start time. For
            // example, pts 3000 plus 40, less a start of 1000, at 1/1000 gives 2.04 seconds.
            int64_t last = packet->pts + std::max<int64_t>(packet->duration, 0);
            if (stream->start_time != AV_NOPTS_VALUE) last -= stream->start_time;
            const double seconds = double(last) * av_q2d(base);
            if (!end || seconds > *end) end = seconds;
        }
        av->av_packet_unref(packet);
    }
    av->av_packet_free(&packet);
    // A tail that yields no positive time counts as unknown, so the caller goes on to probe the
    // streams.
    if (end && *end <= 0) return std::nullopt;
    return end;
}

}  // namespace

std::optional<double> seconds(const QString& path) {
    const MovieFile::Input input = MovieFile::open(path);
    if (!input) return std::nullopt;
    if (auto s = containerSeconds(input.get())) return s;
    if (auto s = longestStreamSeconds(input.get())) return s;
    if (auto s = lastPacketSeconds(input.get(), QFileInfo(path).size())) return s;
    // Only a header without any length makes it worth reading packets.
    if (Ffmpeg::get()->avformat_find_stream_info(input.get(), nullptr) < 0) return std::nullopt;
    // Probing may fill in the durations the header lacked, so the two cheap sources are asked once
    // more.
    if (auto s = containerSeconds(input.get())) return s;
    return longestStreamSeconds(input.get());
}

}  // namespace MovieDuration
