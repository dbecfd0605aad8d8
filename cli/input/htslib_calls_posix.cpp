/*
 * Loads htslib at run time and keeps the functions that --like calls in one table.
 */
#include <dlfcn.h>

#include "cli/input/htslib_calls.h"

namespace {

template <typename TCall> bool Find(void* library, const char* name, TCall& call) {
    call = reinterpret_cast<TCall>(::dlsym(library, name));
    return call != nullptr;
}

const THtslibCalls* Load() {
    // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a read.
    void* const library = ::dlopen(QUILEM_HTSLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static THtslibCalls calls;
    if (!Find(library, "hts_set_log_level", calls.SetLogLevel) || !Find(library, "bgzf_open", calls.Open) ||
        !Find(library, "bgzf_read", calls.Read) || !Find(library, "bgzf_close", calls.Close)) {
        ::dlclose(library);
        return nullptr;
    }
    // The library stays loaded to the end of the program.
    return &calls;
}

} // namespace

const THtslibCalls* HtslibCalls() {
    // Load runs once, even when threads race here, and a failure is kept, not retried.
    static const THtslibCalls* const calls = Load();
    return calls;
}

const char* HtslibName() {
    return QUILEM_HTSLIB_SONAME;
}
