/*
 * Loads libsodium once, initialises it, then resolves the functions the update code uses into one
 * shared table.
 */
#include "platform/linux/update/sodium_library.h"

#include "core/runtime/runtime_library.h"

const Sodium* Sodium::get() {
    // Debian's libsodium23.
    static const std::unique_ptr<Sodium> sodium = RuntimeLibrary::load<Sodium>(
        {{"sodium", 23}}, lcLibraries(), [](RuntimeLibrary& library, Sodium& table) {
            decltype(&::sodium_init) init = nullptr;
            library.resolve(init, "sodium_init");
            // A missing or failing sodium_init (negative) refuses the whole table, so get returns
            // null.
            if (!init || init() < 0) return false;
            ZZ_SODIUM_FUNCTIONS(ZZ_LIBRARY_RESOLVE)
            return true;
        });
    return sodium.get();
}
