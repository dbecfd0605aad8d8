#include <pthread.h>
#include <signal.h>
#include <utility>

#include "engine/run/worker_thread.h"

std::thread StartWorkerThread(std::function<void()> work) {
    // A new thread takes the mask of the thread that starts it. Faults that belong to the
    // thread that caused them, and the ignored SIGPIPE and SIGXFSZ of a failed write, stay open.
    sigset_t blocked;
    ::sigfillset(&blocked);
    for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGPIPE, SIGXFSZ})
        ::sigdelset(&blocked, own);
    sigset_t saved;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &saved);
    struct TRestore {
        const sigset_t& Saved;
        ~TRestore() { ::pthread_sigmask(SIG_SETMASK, &Saved, nullptr); }
    } restore{saved};
    return std::thread(std::move(work));
}
