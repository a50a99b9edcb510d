#pragma once

#include <libheif/heif.h>

#include "core/runtime/runtime_library.h"

// Every libheif function this program calls.
#define ZZ_HEIF_FUNCTIONS(X)                    \
    X(heif_context_alloc)                       \
    X(heif_context_free)                        \
    X(heif_context_get_primary_image_handle)    \
    X(heif_context_read_from_file)              \
    X(heif_context_set_max_decoding_threads)    \
    X(heif_decode_image)                        \
    X(heif_image_get_height)                    \
    X(heif_image_get_plane_readonly)            \
    X(heif_image_get_width)                     \
    X(heif_image_handle_get_height)             \
    X(heif_image_handle_get_width)              \
    X(heif_image_handle_has_alpha_channel)      \
    X(heif_image_handle_is_premultiplied_alpha) \
    X(heif_image_handle_release)                \
    X(heif_image_release)

// libheif, opened on first use instead of at program start: with the codec
// libraries it depends on it would slow every start of the program, also the
// many runs that never meet a HEIC picture.
struct Heif {
    ZZ_HEIF_FUNCTIONS(ZZ_LIBRARY_POINTER)

    // The functions, or null when the library or a function is missing. Loads on
    // the first call; any thread.
    static const Heif* get();
};
