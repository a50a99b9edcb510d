/*
 * Opens libheif once, on first use, at the major version its headers name (the top byte of the
 * numeric version), and resolves each listed function into a table kept for the run.
 */
#include "core/media/heif_library.h"

#include "core/media/media_log.h"
#include "core/runtime/runtime_library.h"

const Heif* Heif::get() {
    static const std::unique_ptr<Heif> heif =
        RuntimeLibrary::load<Heif>({{"heif", LIBHEIF_NUMERIC_VERSION >> 24}}, lcMedia(),
                                   [](RuntimeLibrary& library, Heif& table) {
                                       ZZ_HEIF_FUNCTIONS(ZZ_LIBRARY_RESOLVE)
                                       return true;
                                   });
    return heif.get();
}
