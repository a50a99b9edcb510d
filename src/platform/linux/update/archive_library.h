#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "core/runtime/runtime_library.h"

// Every libarchive function this program calls.
#define ZZ_ARCHIVE_FUNCTIONS(X)        \
    X(archive_read_new)                \
    X(archive_read_free)               \
    X(archive_read_support_format_zip) \
    X(archive_read_open_filename)      \
    X(archive_read_next_header)        \
    X(archive_read_data_block)         \
    X(archive_write_disk_new)          \
    X(archive_write_disk_set_options)  \
    X(archive_write_header)            \
    X(archive_write_data_block)        \
    X(archive_write_finish_entry)      \
    X(archive_write_close)             \
    X(archive_write_free)              \
    X(archive_entry_pathname)          \
    X(archive_entry_set_pathname)      \
    X(archive_entry_filetype)          \
    X(archive_entry_hardlink)          \
    X(archive_entry_perm)              \
    X(archive_entry_set_perm)

// libarchive, opened when an update is unpacked: it and the libraries it pulls in
// (libxml2 among them) would otherwise be loaded before the tray icon shows.
struct Archive {
    ZZ_ARCHIVE_FUNCTIONS(ZZ_LIBRARY_POINTER)

    // The functions, or null when the library or a function is missing. Loads on
    // the first call; any thread.
    static const Archive* get();
};
