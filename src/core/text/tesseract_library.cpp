#include "core/text/tesseract_library.h"

#include <QLibrary>
#include <memory>

#include "core/text/text_log.h"

namespace {

std::unique_ptr<Tesseract> load() {
    // Debian's build spreads one page over every core through OpenMP; recognition
    // here is background work that must keep to its one thread. libgomp reads
    // this once, when it is loaded with the library.
    if (!qEnvironmentVariableIsSet("OMP_THREAD_LIMIT")) qputenv("OMP_THREAD_LIMIT", "1");
    // A loaded library stays loaded when its QLibrary goes.
    QLibrary library(QStringLiteral("tesseract"), 5);
    if (!library.load()) {
        qCDebug(lcText) << "cannot load" << library.fileName() << library.errorString();
        return nullptr;
    }
    auto tess = std::make_unique<Tesseract>();
    bool complete = true;
#define ZZ_TESS_RESOLVE(name)                                                 \
    tess->name = reinterpret_cast<decltype(&::name)>(library.resolve(#name)); \
    complete = complete && tess->name;
    ZZ_TESS_FUNCTIONS(ZZ_TESS_RESOLVE)
#undef ZZ_TESS_RESOLVE
    if (!complete) qCDebug(lcText) << "libtesseract lacks a function";
    return complete ? std::move(tess) : nullptr;
}

}  // namespace

const Tesseract* Tesseract::get() {
    static const std::unique_ptr<Tesseract> tess = load();
    return tess.get();
}
