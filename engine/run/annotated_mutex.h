#pragma once

#include <condition_variable>
#include <mutex>

// A mutex and its lock that clang's -Wthread-safety can follow: a member marked
// QUILEM_GUARDED_BY(mutex) read or written without the lock is a compile error in the clang
// build. libstdc++'s std::mutex carries no such marks; under GCC the marks are empty.
#if defined(__clang__)
#define QUILEM_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QUILEM_THREAD_ANNOTATION(x)
#endif
#define QUILEM_CAPABILITY(name) QUILEM_THREAD_ANNOTATION(capability(name))
#define QUILEM_SCOPED_CAPABILITY QUILEM_THREAD_ANNOTATION(scoped_lockable)
#define QUILEM_GUARDED_BY(mutex) QUILEM_THREAD_ANNOTATION(guarded_by(mutex))
#define QUILEM_ACQUIRE(...) QUILEM_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define QUILEM_RELEASE(...) QUILEM_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define QUILEM_REQUIRES(...) QUILEM_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))

// Locked only through TMutexLock.
class QUILEM_CAPABILITY("mutex") TMutex {
    friend class TMutexLock;
    std::mutex mutex_;
};

// Holds the mutex for its scope; Wait gives it up while it sleeps, as a condition variable does,
// and holds it again on return.
class QUILEM_SCOPED_CAPABILITY TMutexLock {
public:
    explicit TMutexLock(TMutex& mutex) QUILEM_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~TMutexLock() QUILEM_RELEASE() {}
    TMutexLock(const TMutexLock&) = delete;
    TMutexLock& operator=(const TMutexLock&) = delete;

    void Wait(std::condition_variable& changed) { changed.wait(lock_); }

private:
    std::unique_lock<std::mutex> lock_;
};
