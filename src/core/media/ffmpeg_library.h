#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "core/runtime/runtime_library.h"

// Every FFmpeg function this program calls.
#define ZZ_FFMPEG_FUNCTIONS(X)       \
    X(av_dict_free)                  \
    X(av_dict_set)                   \
    X(av_display_rotation_get)       \
    X(av_find_best_stream)           \
    X(av_find_input_format)          \
    X(av_frame_alloc)                \
    X(av_frame_free)                 \
    X(av_guess_sample_aspect_ratio)  \
    X(av_log_set_callback)           \
    X(av_packet_alloc)               \
    X(av_packet_free)                \
    X(av_packet_unref)               \
    X(av_pix_fmt_desc_get)           \
    X(av_read_frame)                 \
    X(av_rescale_q)                  \
    X(av_seek_frame)                 \
    X(av_stream_get_side_data)       \
    X(avcodec_alloc_context3)        \
    X(avcodec_find_decoder)          \
    X(avcodec_flush_buffers)         \
    X(avcodec_free_context)          \
    X(avcodec_open2)                 \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame)         \
    X(avcodec_send_packet)           \
    X(avformat_close_input)          \
    X(avformat_find_stream_info)     \
    X(avformat_open_input)           \
    X(sws_freeContext)               \
    X(sws_getCoefficients)           \
    X(sws_getContext)                \
    X(sws_scale)                     \
    X(sws_setColorspaceDetails)

// FFmpeg's libraries, opened on first use instead of at program start. Linked
// in, they and the hundred-odd codec libraries they depend on cost every start
// of the program about 0.1 s, also the many runs that never meet a movie.
// The libraries opened are the ones of the headers' major versions, so the
// structures the headers describe are the ones the libraries use.
struct Ffmpeg {
    ZZ_FFMPEG_FUNCTIONS(ZZ_LIBRARY_POINTER)

    // The functions, or null when a library or a function is missing. Loads on
    // the first call; any thread.
    static const Ffmpeg* get();
};
