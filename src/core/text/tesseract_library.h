#pragma once

#include <tesseract/capi.h>

#include "core/runtime/runtime_library.h"

// Every libtesseract function this program calls (its C interface, which stays
// stable across releases of the library).
#define ZZ_TESS_FUNCTIONS(X)          \
    X(TessVersion)                    \
    X(TessBaseAPICreate)              \
    X(TessBaseAPIDelete)              \
    X(TessBaseAPIInit2)               \
    X(TessBaseAPISetVariable)         \
    X(TessBaseAPISetPageSegMode)      \
    X(TessBaseAPISetImage)            \
    X(TessBaseAPISetSourceResolution) \
    X(TessBaseAPIRecognize)           \
    X(TessBaseAPIGetUTF8Text)         \
    X(TessBaseAPIClear)               \
    X(TessDeleteText)                 \
    X(TessMonitorCreate)              \
    X(TessMonitorDelete)              \
    X(TessMonitorSetCancelFunc)       \
    X(TessMonitorSetCancelThis)

// libtesseract, opened when text recognition is first switched on: with the
// fifty libraries it pulls in it would slow every start, also the many that
// never recognise anything.
struct Tesseract {
    ZZ_TESS_FUNCTIONS(ZZ_LIBRARY_POINTER)

    // The functions, or null when the library or a function is missing. Loads on
    // the first call; any thread.
    static const Tesseract* get();
};
