#include "platform/linux/update/archive_library.h"

#include <QLibrary>
#include <memory>

namespace {

std::unique_ptr<Archive> load() {
    // Debian's libarchive13; a loaded library stays loaded when its QLibrary goes.
    QLibrary library(QStringLiteral("archive"), 13);
    if (!library.load()) return nullptr;
    auto a = std::make_unique<Archive>();
    bool complete = true;
#define ZZ_ARCHIVE_RESOLVE(name)                                           \
    a->name = reinterpret_cast<decltype(&::name)>(library.resolve(#name)); \
    complete = complete && a->name;
    ZZ_ARCHIVE_FUNCTIONS(ZZ_ARCHIVE_RESOLVE)
#undef ZZ_ARCHIVE_RESOLVE
    return complete ? std::move(a) : nullptr;
}

}  // namespace

const Archive* Archive::get() {
    static const std::unique_ptr<Archive> a = load();
    return a.get();
}
