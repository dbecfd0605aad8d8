/*
 * Removes an unfinished output file and reports it in one line when a signal ends the program.
 * WatchOutputFile copies the path and the ready-made end of that line into static buffers while
 * the signals are blocked, and sets gWatching last. OnInterrupt then only reads them, because
 * building or escaping a name would allocate, which a signal handler must not do. ForgetOutputFile
 * withdraws the watch.
 */
#include "cli/interrupt_cleanup.h"

#include <array>
#include <climits>
#include <cstring>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/messages.h"

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// Written before the signals are unblocked, read by the handler only.
char gPath[PATH_MAX];
// The end of the line after the signal's name: ", NAME removed\n" or "\n".
char gTail[PATH_MAX * 4 + 16] = "\n";
volatile sig_atomic_t gWatching = 0;
volatile sig_atomic_t gEraseLine = 0;

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// Appends `text` to the line at `at` within `size`; strlen and memcpy are not needed here.
std::size_t Append(char* line, std::size_t at, std::size_t size, const char* text) {
    while (*text != '\0' && at < size)
        line[at++] = *text++;
    return at;
}

void OnInterrupt(int signal) {
    if (gWatching)
        ::unlink(gPath);
    // Static, as more than four times PATH_MAX bytes would weigh on whichever stack the signal
    // lands on.
    static char line[sizeof gTail + 64];
    std::size_t at = 0;
    if (gEraseLine)
        at = Append(line, at, sizeof line, "\r\x1b[K");
    at = Append(line, at, sizeof line, "quilem-cli: interrupted by ");
    at = Append(line, at, sizeof line, SignalName(signal));
    at = Append(line, at, sizeof line, gTail);
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line, at);
    ::_exit(128 + signal);
}

sigset_t Signals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (int signal : kSignals)
        ::sigaddset(&set, signal);
    return set;
}

} // namespace

void InstallInterruptCleanup(bool eraseLine) {
    gEraseLine = eraseLine ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_mask = Signals();
    for (int signal : kSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void WatchOutputFile(const std::string& name, int handle) {
    TInterruptHold hold;
    gWatching = 0;
    struct stat opened {};
    struct stat named {};
    struct stat standardOutput {};
    // The name must lead to the same device and inode as the open handle. lstat does not follow a
    // symbolic link, so an output opened through one is not watched and the link is not unlinked.
    if (name.size() >= sizeof gPath || ::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::lstat(name.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return;
    if (::fstat(STDOUT_FILENO, &standardOutput) == 0 && standardOutput.st_dev == opened.st_dev &&
        standardOutput.st_ino == opened.st_ino)
        return;
    const std::string tail = ", " + EscapeControls(name) + " removed\n";
    if (tail.size() >= sizeof gTail)
        return;
    std::memcpy(gPath, name.c_str(), name.size() + 1);
    std::memcpy(gTail, tail.c_str(), tail.size() + 1);
    gWatching = 1;
}

void ForgetOutputFile() {
    TInterruptHold hold;
    gWatching = 0;
    // The 2 bytes are the line end and its NUL: an interrupt from here on names the signal alone.
    std::memcpy(gTail, "\n", 2);
}

TInterruptHold::TInterruptHold() {
    const sigset_t set = Signals();
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

// Restores the saved mask rather than unblocking, so a hold inside another one leaves the signals
// blocked.
TInterruptHold::~TInterruptHold() {
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}
