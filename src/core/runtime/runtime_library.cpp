/*
 * Opens the listed libraries in order and stops at the first one that fails to load. Symbols are
 * then searched across the opened libraries in that same order. Failures only go to the debug log;
 * they are recorded in open_ and missing_, which load checks.
 */
#include "core/runtime/runtime_library.h"

// Because the category's threshold is QtCriticalMsg, its debug messages stay hidden unless the
// logging rules enable them.
Q_LOGGING_CATEGORY(lcLibraries, "zivozorid.libraries", QtCriticalMsg)

RuntimeLibrary::RuntimeLibrary(const std::vector<Soname>& libraries, const QLoggingCategory& log)
    : log_(log) {
    for (const Soname& soname : libraries) {
        auto library = std::make_unique<QLibrary>(QString::fromLatin1(soname.name), soname.major);
        if (!library->load()) {
            qCDebug(log_) << "cannot load" << library->fileName() << library->errorString();
            open_ = false;
            // Libraries loaded before the failure stay in libraries_.
            return;
        }
        libraries_.push_back(std::move(library));
    }
}

QFunctionPointer RuntimeLibrary::find(const char* symbol) {
    for (const std::unique_ptr<QLibrary>& library : libraries_) {
        if (QFunctionPointer function = library->resolve(symbol)) return function;
    }
    qCDebug(log_) << (libraries_.empty() ? QString() : libraries_.front()->fileName()) << "lacks"
                  << symbol;
    missing_ = true;
    return nullptr;
}
