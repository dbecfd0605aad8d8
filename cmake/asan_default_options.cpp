// Linked into every program of the sanitizer build. The options in ASAN_OPTIONS come after
// these and can change them.
//
// GCC 12's runtime takes a block of dynamic thread-local storage (a library that the toolkit
// loads at run time) for the header of a glibc older than 2.25 when its address happens to lie
// at a certain offset in its page, and reads a bogus range from before it; the leak check at
// the program's end then dies scanning that range ("Tracer caught signal 11"), with no leak to
// report. Without that interception the leak check scans the threads' stacks, static
// thread-local storage and the heap as before.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
