#include "platform/linux/update/zip_extract.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "platform/linux/update/archive_library.h"

namespace {
using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

bool safeName(const QByteArray& name) {
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\')) return false;
    for (const QByteArray& part : name.split('/'))
        if (part == "..") return false;
    return true;
}

bool copyData(const Archive& a, archive* in, archive* out) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = a.archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return true;
        if (r != ARCHIVE_OK) return false;
        if (a.archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return false;
    }
}
}  // namespace

bool extractZip(const QString& archivePath, const QString& folder) {
    const Archive* lib = Archive::get();
    if (!lib) return false;
    const Archive& a = *lib;
    Reader in(a.archive_read_new(), a.archive_read_free);
    a.archive_read_support_format_zip(in.get());
    if (a.archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(),
                                     1 << 16) != ARCHIVE_OK)
        return false;
    Writer out(a.archive_write_disk_new(), a.archive_write_free);
    // libarchive writes relative to the working directory, which a program with other
    // threads must not change: names are checked here, then joined to the folder, so
    // its absolute-path refusal cannot be used and the same rule is applied by hand.
    a.archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                    ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                    ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    // Links above the folder (a temporary folder reached through one) are not the
    // archive's doing; only those below it are refused.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) return false;
    const QByteArray root = QFile::encodeName(real) + '/';
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = a.archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return false;
        const char* name = a.archive_entry_pathname(entry);
        const mode_t type = a.archive_entry_filetype(entry);
        if (!name || !safeName(name) || a.archive_entry_hardlink(entry) ||
            (type != AE_IFREG && type != AE_IFDIR))
            return false;
        a.archive_entry_set_pathname(entry, (root + name).constData());
        // Set-id bits are never taken from a download.
        a.archive_entry_set_perm(entry, a.archive_entry_perm(entry) & 0777);
        if (a.archive_write_header(out.get(), entry) != ARCHIVE_OK) return false;
        if (type == AE_IFREG && !copyData(a, in.get(), out.get())) return false;
        if (a.archive_write_finish_entry(out.get()) != ARCHIVE_OK) return false;
    }
    return a.archive_write_close(out.get()) == ARCHIVE_OK;
}
