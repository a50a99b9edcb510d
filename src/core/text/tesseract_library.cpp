#include "core/text/tesseract_library.h"

#include "core/runtime/runtime_library.h"
#include "core/text/text_log.h"

namespace {

std::unique_ptr<Tesseract> load() {
    // Debian's build spreads one page over every core through OpenMP; recognition
    // here is background work that must keep to its one thread. libgomp reads
    // this once, when it is loaded with the library.
    if (!qEnvironmentVariableIsSet("OMP_THREAD_LIMIT")) qputenv("OMP_THREAD_LIMIT", "1");
    return RuntimeLibrary::load<Tesseract>({{"tesseract", 5}}, lcText(),
                                           [](RuntimeLibrary& library, Tesseract& table) {
                                               ZZ_TESS_FUNCTIONS(ZZ_LIBRARY_RESOLVE)
                                               return true;
                                           });
}

}  // namespace

const Tesseract* Tesseract::get() {
    static const std::unique_ptr<Tesseract> tess = load();
    return tess.get();
}
