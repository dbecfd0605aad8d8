/*
 * Finds libcrypto's functions at run time with dlopen and dlsym. CryptoCalls has Load fill one
 * table on the first call and hands out that same table afterwards.
 */
#include <dlfcn.h>
#include <string>

#include "cli/output/crypto_calls.h"
#include "fields/errors.h"

namespace {

// TCall is deduced from the field passed, so the cast gives the address the type that OpenSSL's
// header declares.
template <typename TCall> bool Find(void* library, const char* name, TCall& call) {
    call = reinterpret_cast<TCall>(::dlsym(library, name));
    return call != nullptr;
}

// The library stays loaded to the end of the program.
const TCryptoCalls* Load() {
    // RTLD_NOW resolves the library's own references here, so that a missing one fails now and not
    // in the middle of a hash.
    void* const library = ::dlopen(QUILEM_CRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static TCryptoCalls calls;
    if (!Find(library, "EVP_MD_CTX_new", calls.ContextNew) || !Find(library, "EVP_MD_CTX_free", calls.ContextFree) ||
        !Find(library, "EVP_MD_CTX_copy_ex", calls.ContextCopy) || !Find(library, "EVP_sha256", calls.Sha256) ||
        !Find(library, "EVP_DigestInit_ex", calls.DigestInit) ||
        !Find(library, "EVP_DigestUpdate", calls.DigestUpdate) ||
        !Find(library, "EVP_DigestFinal_ex", calls.DigestFinal)) {
        ::dlclose(library);
        return nullptr;
    }
    return &calls;
}

} // namespace

const TCryptoCalls& CryptoCalls() {
    // Initialised once, even when threads call together. A failed load is kept too: later calls
    // throw without trying again.
    static const TCryptoCalls* const calls = Load();
    if (calls == nullptr)
        throw EError(std::string("the SHA-256 hash takes OpenSSL's libcrypto, and this system has no ") +
                     QUILEM_CRYPTO_SONAME);
    return *calls;
}
