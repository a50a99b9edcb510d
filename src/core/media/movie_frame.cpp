#include "core/media/movie_frame.h"

#include <QTransform>
#include <cmath>
#include <memory>

#include "core/media/ffmpeg_library.h"
#include "core/media/media_log.h"
#include "core/media/movie_file.h"
#include "core/media/preview_size.h"

namespace MovieFrame {

namespace {

// A damaged file must not keep a worker reading to its end.
constexpr int kMaxPackets = 2000;

struct CodecFree {
    void operator()(AVCodecContext* codec) const { Ffmpeg::get()->avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { Ffmpeg::get()->av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { Ffmpeg::get()->av_packet_free(&packet); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { Ffmpeg::get()->sws_freeContext(scaler); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Only called once read() has found the libraries.
const Ffmpeg& av() {
    return *Ffmpeg::get();
}

// The video stream a player would show, or -1. Cover art is not a video track.
int videoStream(AVFormatContext* input) {
    const int index = av().av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return -1;
    if (input->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) return -1;
    return index;
}

// Clockwise quarter turns that show the picture upright, from the stream's
// display matrix (which states a counter-clockwise angle).
int quarterTurns(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* data = av().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t)) return 0;
    const double counterClockwise =
        av().av_display_rotation_get(reinterpret_cast<const int32_t*>(data));
    if (!std::isfinite(counterClockwise)) return 0;
    const long turns = std::lround(-counterClockwise / 90.0);
    return int(((turns % 4) + 4) % 4);
}

Codec openDecoder(const AVStream* stream) {
    const AVCodec* decoder = av().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return {};
    Codec codec(av().avcodec_alloc_context3(decoder));
    if (!codec || av().avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return {};
    codec->pkt_timebase = stream->time_base;
    // One frame is wanted; frame threads would only delay it, and the pool
    // already decodes several files at once.
    codec->thread_count = 1;
    if (av().avcodec_open2(codec.get(), decoder, nullptr) < 0) return {};
    return codec;
}

void seekToFrameTime(AVFormatContext* input, int index) {
    const AVStream* stream = input->streams[index];
    int64_t target =
        av().av_rescale_q(int64_t(kFrameSeconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
    // On failure the demuxer still stands at the start, which is the next best.
    if (av().av_seek_frame(input, index, target, AVSEEK_FLAG_BACKWARD) < 0)
        qCDebug(lcMedia) << "seek failed; taking the first frame";
}

// Reads packets of the stream up to and including the first keyframe.
bool readKeyPacket(AVFormatContext* input, int index, AVPacket* packet) {
    for (int n = 0; n < kMaxPackets; ++n) {
        if (av().av_read_frame(input, packet) < 0) return false;
        if (packet->stream_index == index && (packet->flags & AV_PKT_FLAG_KEY)) return true;
        av().av_packet_unref(packet);
    }
    return false;
}

// The keyframe alone, the decoder drained right after it: no later packet is
// read or decoded.
bool decodeKeyframe(AVFormatContext* input, int index, AVCodecContext* codec, AVFrame* frame) {
    Packet packet(av().av_packet_alloc());
    if (!packet || !readKeyPacket(input, index, packet.get())) return false;
    const int sent = av().avcodec_send_packet(codec, packet.get());
    if (sent < 0) return false;
    if (av().avcodec_send_packet(codec, nullptr) < 0) return false;
    return av().avcodec_receive_frame(codec, frame) == 0;
}

// The general way, for streams whose keyframe alone gives no picture: feed
// packets in order until the decoder hands one out.
bool decodeOnward(AVFormatContext* input, int index, AVCodecContext* codec, AVFrame* frame) {
    Packet packet(av().av_packet_alloc());
    if (!packet) return false;
    for (int n = 0; n < kMaxPackets; ++n) {
        const bool more = av().av_read_frame(input, packet.get()) >= 0;
        if (more && packet->stream_index != index) {
            av().av_packet_unref(packet.get());
            continue;
        }
        const int sent = av().avcodec_send_packet(codec, more ? packet.get() : nullptr);
        av().av_packet_unref(packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
            // A damaged packet; later ones may still decode.
            if (!more) return false;
            continue;
        }
        const int received = av().avcodec_receive_frame(codec, frame);
        if (received == 0) return true;
        if (received != AVERROR(EAGAIN) || !more) return false;
    }
    return false;
}

bool fullRange(const AVFrame* frame) {
    if (frame->color_range == AVCOL_RANGE_JPEG) return true;
    switch (frame->format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            return true;
        default:
            return false;
    }
}

int colorspace(const AVFrame* frame) {
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED) return frame->colorspace;
    // Untagged HD material is nearly always BT.709, smaller material BT.601.
    return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

// The frame scaled straight to its preview size (aspect ratio of the pixels
// honoured), then turned.
QImage toImage(const AVFrame* frame, AVRational pixelAspect, int turns, int size) {
    const int width = frame->width;
    const int height = frame->height;
    if (width <= 0 || height <= 0) return {};
    int shownWidth = width;
    if (pixelAspect.num > 0 && pixelAspect.den > 0) {
        shownWidth = int(std::lround(width * av_q2d(pixelAspect)));
        if (shownWidth <= 0) shownWidth = width;
    }
    // Fitting into a square is the same before and after a quarter turn.
    const QSize target = PreviewSize::fitted(QSize(shownWidth, height), size);
    if (!target.isValid()) return {};

    const auto source = AVPixelFormat(frame->format);
    const AVPixFmtDescriptor* descriptor = av().av_pix_fmt_desc_get(source);
    if (!descriptor) return {};
    const bool alpha = descriptor->flags & AV_PIX_FMT_FLAG_ALPHA;
    QImage image(target, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return {};

    std::unique_ptr<SwsContext, ScalerFree> scaler(
        av().sws_getContext(width, height, source, target.width(), target.height(),
                            AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return {};
    // Fails harmlessly for sources that are RGB already.
    av().sws_setColorspaceDetails(scaler.get(), av().sws_getCoefficients(colorspace(frame)),
                                  fullRange(frame), av().sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                  1 << 16, 1 << 16);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (av().sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides) <= 0)
        return {};
    if (turns == 0) return image;
    return image.transformed(QTransform().rotate(90.0 * turns));
}

}  // namespace

QImage read(const QString& path, int size) {
    if (size <= 0 || !Ffmpeg::get()) return {};
    const MovieFile::Input input = MovieFile::open(path);
    if (!input) return {};
    int index = videoStream(input.get());
    if (index >= 0 && input->streams[index]->codecpar->width <= 0) {
        // The header left the picture size open; only then is probing worth it.
        if (av().avformat_find_stream_info(input.get(), nullptr) < 0) return {};
        index = videoStream(input.get());
    }
    if (index < 0) {
        qCDebug(lcMedia) << "no video track" << path;
        return {};
    }
    AVStream* stream = input->streams[index];
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (int(i) != index) input->streams[i]->discard = AVDISCARD_ALL;
    }
    Codec codec = openDecoder(stream);
    Frame frame(av().av_frame_alloc());
    if (!codec || !frame) return {};

    seekToFrameTime(input.get(), index);
    if (!decodeKeyframe(input.get(), index, codec.get(), frame.get())) {
        av().avcodec_flush_buffers(codec.get());
        seekToFrameTime(input.get(), index);
        if (!decodeOnward(input.get(), index, codec.get(), frame.get())) {
            qCDebug(lcMedia) << "no frame decoded" << path;
            return {};
        }
    }
    const AVRational pixelAspect =
        av().av_guess_sample_aspect_ratio(input.get(), stream, frame.get());
    return toImage(frame.get(), pixelAspect, quarterTurns(stream), size);
}

}  // namespace MovieFrame
