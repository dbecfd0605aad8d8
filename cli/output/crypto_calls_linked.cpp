// The calls of libcrypto linked into the program, for a static build, which loads no library.

#include "cli/output/crypto_calls.h"

const TCryptoCalls& CryptoCalls() {
    static constexpr TCryptoCalls kCalls{EVP_MD_CTX_new,    EVP_MD_CTX_free,  EVP_MD_CTX_copy_ex, EVP_sha256,
                                         EVP_DigestInit_ex, EVP_DigestUpdate, EVP_DigestFinal_ex};
    return kCalls;
}
