#pragma once

#include <sodium.h>

#include "core/runtime/runtime_library.h"

// Every libsodium function this program calls.
#define ZZ_SODIUM_FUNCTIONS(X)     \
    X(crypto_generichash)          \
    X(crypto_sign_verify_detached) \
    X(crypto_hash_sha256_init)     \
    X(crypto_hash_sha256_update)   \
    X(crypto_hash_sha256_final)

// libsodium, opened when an update is checked: only then are signatures and
// checksums computed.
struct Sodium {
    ZZ_SODIUM_FUNCTIONS(ZZ_LIBRARY_POINTER)

    // The functions, initialised, or null when the library, a function or its
    // initialisation is missing. Loads on the first call; any thread.
    static const Sodium* get();
};
