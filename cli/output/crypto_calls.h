#pragma once

// The calls of OpenSSL's libcrypto that --report and --check make for SHA-256, found in the
// library when the first hash starts: linked at the start, libcrypto took more of a short run's
// time than the run itself (2.3 of 6.3 million instructions for one record of one letter), and
// linked in whole, its relocated tables were half of the pages that such a run touches.

#include <openssl/evp.h>

struct TCryptoCalls {
    decltype(&EVP_MD_CTX_new) ContextNew;
    decltype(&EVP_MD_CTX_free) ContextFree;
    decltype(&EVP_MD_CTX_copy_ex) ContextCopy;
    decltype(&EVP_sha256) Sha256;
    decltype(&EVP_DigestInit_ex) DigestInit;
    decltype(&EVP_DigestUpdate) DigestUpdate;
    decltype(&EVP_DigestFinal_ex) DigestFinal;
};

// The calls; throws EError, naming the library, when the system has no libcrypto or it lacks
// one of them.
const TCryptoCalls& CryptoCalls();
