#include "core/media/heif_library.h"

#include <QLibrary>
#include <memory>

#include "core/media/media_log.h"

namespace {

std::unique_ptr<Heif> load() {
    // A loaded library stays loaded when its QLibrary goes.
    QLibrary library(QStringLiteral("heif"), LIBHEIF_NUMERIC_VERSION >> 24);
    if (!library.load()) {
        qCDebug(lcMedia) << "cannot load" << library.fileName() << library.errorString();
        return nullptr;
    }
    auto heif = std::make_unique<Heif>();
    bool complete = true;
#define ZZ_HEIF_RESOLVE(name)                                                 \
    heif->name = reinterpret_cast<decltype(&::name)>(library.resolve(#name)); \
    complete = complete && heif->name;
    ZZ_HEIF_FUNCTIONS(ZZ_HEIF_RESOLVE)
#undef ZZ_HEIF_RESOLVE
    if (!complete) qCDebug(lcMedia) << "libheif lacks a function";
    return complete ? std::move(heif) : nullptr;
}

}  // namespace

const Heif* Heif::get() {
    static const std::unique_ptr<Heif> heif = load();
    return heif.get();
}
