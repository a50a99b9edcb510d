#include "platform/linux/update/sodium_library.h"

#include <QLibrary>
#include <memory>

namespace {

std::unique_ptr<Sodium> load() {
    // Debian's libsodium23; a loaded library stays loaded when its QLibrary goes.
    QLibrary library(QStringLiteral("sodium"), 23);
    if (!library.load()) return nullptr;
    const auto init = reinterpret_cast<decltype(&::sodium_init)>(library.resolve("sodium_init"));
    if (!init || init() < 0) return nullptr;
    auto s = std::make_unique<Sodium>();
    bool complete = true;
#define ZZ_SODIUM_RESOLVE(name)                                            \
    s->name = reinterpret_cast<decltype(&::name)>(library.resolve(#name)); \
    complete = complete && s->name;
    ZZ_SODIUM_FUNCTIONS(ZZ_SODIUM_RESOLVE)
#undef ZZ_SODIUM_RESOLVE
    return complete ? std::move(s) : nullptr;
}

}  // namespace

const Sodium* Sodium::get() {
    static const std::unique_ptr<Sodium> s = load();
    return s.get();
}
