/*
 * Resolves, on first use, each libarchive function named in ZZ_ARCHIVE_FUNCTIONS from the library
 * "archive", version 13, into one shared table.
 */
#include "platform/linux/update/archive_library.h"

#include "core/runtime/runtime_library.h"

const Archive* Archive::get() {
    // Debian's libarchive13.
    static const std::unique_ptr<Archive> archive = RuntimeLibrary::load<Archive>(
        {{"archive", 13}}, lcLibraries(), [](RuntimeLibrary& library, Archive& table) {
            ZZ_ARCHIVE_FUNCTIONS(ZZ_LIBRARY_RESOLVE)
            return true;
        });
    return archive.get();
}
