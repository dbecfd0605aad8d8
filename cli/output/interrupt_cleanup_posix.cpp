#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/output/interrupt_cleanup.h"
#include "cli/terminal/messages.h"
#include "engine/output/record_layout.h"

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// What the handler finds, written with the signals blocked, read by the handler only.
enum TWatch : int { wtNothing, wtOpening, wtFile };
volatile sig_atomic_t gWatch = wtNothing;
volatile sig_atomic_t gEraseLine = 0;
// The name that leads to the file: the name given, or a symbolic link's target.
char gPath[PATH_MAX];
// Opening: whether no file of that name was there before.
bool gWasAbsent = false;
// The file: its descriptor and identity, and the line's end when it is removed.
int gHandle = -1;
dev_t gDevice = 0;
ino_t gInode = 0;
char gRemovedTail[PATH_MAX * 4 + 16];

// The side files: a slot is read only while its flag is set, and set only after its names.
volatile sig_atomic_t gSideWatched[kSideFileSlots] = {};
char gSideTemporary[kSideFileSlots][PATH_MAX];
char gSideName[kSideFileSlots][PATH_MAX];

// The run's records: the size of a record whose number has d digits (1..10), the first number
// and the count.
std::uint64_t gRecordSize[11] = {};
std::uint32_t gFirstRecord = 1;
std::uint32_t gRecordCount = 0;
// A compressed file has no offset that ends a whole record: it is emptied instead.
bool gCompressed = false;
// Records of different sizes: where each one ends, kept by the run; null for records of one
// length.
const std::uint64_t* gRecordEnds = nullptr;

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

bool SameFile(const struct stat& info) {
    return info.st_dev == gDevice && info.st_ino == gInode;
}

// The end of the last whole record within the first `size` bytes of the file.
std::uint64_t WholeRecordsWithin(std::uint64_t size) {
    if (gRecordEnds != nullptr) {
        // The last record that ends within the size, by halving.
        std::uint64_t low = 0;
        std::uint64_t high = gRecordCount;
        while (low < high) {
            const std::uint64_t middle = low + (high - low) / 2;
            if (gRecordEnds[middle] <= size)
                low = middle + 1;
            else
                high = middle;
        }
        return low == 0 ? 0 : gRecordEnds[low - 1];
    }
    std::uint64_t end = 0;
    std::uint64_t number = gFirstRecord;
    std::uint64_t left = gRecordCount;
    std::uint64_t first = 1; // the least number of d digits
    for (int digits = 1; digits <= 10 && left > 0; ++digits, first *= 10) {
        const std::uint64_t last = std::min<std::uint64_t>(first * 10 - 1, UINT32_MAX);
        if (number > last)
            continue;
        const std::uint64_t records = std::min(last - number + 1, left);
        const std::uint64_t fit = (size - end) / gRecordSize[digits];
        if (fit < records)
            return end + fit * gRecordSize[digits];
        end += records * gRecordSize[digits];
        number += records;
        left -= records;
    }
    return end;
}

// The file's name no longer leads to it: it is cut back to its last whole record through the
// run's descriptor, which a copy keeps while the run's own is pointed at /dev/null, so that a
// write of another thread that is still under way goes nowhere. Writes `line` from `at` on.
std::size_t CutBack(char* line, std::size_t at, std::size_t size) {
    const int kept = ::fcntl(gHandle, F_DUPFD_CLOEXEC, 0);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (kept >= 0 && nothing >= 0)
        ::dup2(nothing, gHandle);
    const int file = kept >= 0 ? kept : gHandle;
    struct stat info {};
    bool cut = ::fstat(file, &info) == 0;
    if (cut) {
        // A cut to any size keeps what is before it, so a write that ends after the first cut
        // is taken off again by the second.
        const auto fileSize = static_cast<std::uint64_t>(info.st_size);
        cut = ::ftruncate(file, static_cast<off_t>(fileSize)) == 0 &&
              ::ftruncate(file, static_cast<off_t>(WholeRecordsWithin(fileSize))) == 0;
    }
    // Where the file now is, as the system names the open file.
    static char procPath[64];
    std::size_t p = Append(procPath, 0, sizeof procPath - 1, "/proc/self/fd/");
    char digits[16];
    std::size_t n = 0;
    for (int value = file; n == 0 || value > 0; value /= 10)
        digits[n++] = static_cast<char>('0' + value % 10);
    while (n > 0 && p < sizeof procPath - 1)
        procPath[p++] = digits[--n];
    procPath[p] = '\0';
    static char where[PATH_MAX];
    const ssize_t length = ::readlink(procPath, where, sizeof where);
    at = Append(line, at, size, ", the file written");
    if (length > 0) {
        at = Append(line, at, size, ", now ");
        at += EscapeControlsInto(std::string_view(where, static_cast<std::size_t>(length)), line + at, size - at);
        at = Append(line, at, size, ",");
    }
    if (!cut)
        return Append(line, at, size, " could not be cut back");
    return Append(line, at, size, gCompressed ? " is emptied" : " is cut back to its last whole record");
}

void OnInterrupt(int signal) {
    static char line[sizeof gRemovedTail + PATH_MAX * 4 + 128];
    std::size_t at = 0;
    if (gEraseLine)
        at = Append(line, at, sizeof line, "\r\x1b[K");
    at = Append(line, at, sizeof line, "quilem-cli: interrupted by ");
    at = Append(line, at, sizeof line, SignalName(signal));
    struct stat named {};
    const bool exists = ::fstatat(AT_FDCWD, gPath, &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (gWatch == wtOpening) {
        // Only what the open itself made: a new, empty, regular file.
        if (gWasAbsent && exists && S_ISREG(named.st_mode) && named.st_size == 0)
            ::unlink(gPath);
    } else if (gWatch == wtFile) {
        if (exists && SameFile(named) && ::unlink(gPath) == 0)
            at = Append(line, at, sizeof line, gRemovedTail);
        else
            at = CutBack(line, at, sizeof line);
    }
    for (int slot = 0; slot < kSideFileSlots; ++slot) {
        if (!gSideWatched[slot])
            continue;
        ::unlink(gSideTemporary[slot]);
        if (gWatch == wtFile && gSideName[slot][0] != '\0')
            ::unlink(gSideName[slot]);
    }
    at = Append(line, at, sizeof line, "\n");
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

bool CopyPath(const std::string& path) {
    if (path.size() >= sizeof gPath)
        return false;
    std::memcpy(gPath, path.c_str(), path.size() + 1);
    return true;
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

void WatchRecordSizes(const TRecordLayout& layout, std::uint32_t length, std::uint32_t firstRecord,
                      std::uint32_t count) {
    TInterruptHold hold;
    std::uint32_t number = 1; // the least number of that many digits
    for (int digits = 1; digits <= 10; ++digits) {
        gRecordSize[digits] = std::max<std::uint64_t>(1, layout.RecordSize(number, length));
        if (digits < 10)
            number *= 10;
    }
    gFirstRecord = firstRecord;
    gRecordCount = count;
    gCompressed = false;
    gRecordEnds = nullptr;
}

void WatchRecordEnds(const std::uint64_t* ends, std::uint32_t count) {
    TInterruptHold hold;
    gRecordEnds = ends;
    gRecordCount = count;
    gCompressed = false;
}

void WatchCompressedOutput() {
    TInterruptHold hold;
    gRecordCount = 0;
    gRecordEnds = nullptr;
    gCompressed = true;
}

void WatchOpening(const std::string& name) {
    TInterruptHold hold;
    gWatch = wtNothing;
    struct stat named {};
    gWasAbsent = ::lstat(name.c_str(), &named) != 0;
    if (CopyPath(name))
        gWatch = wtOpening;
}

void WatchOutputFile(const std::string& name, int handle, const std::string& shown) {
    TInterruptHold hold;
    gWatch = wtNothing;
    struct stat opened {};
    struct stat named {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode) || ::lstat(name.c_str(), &named) != 0)
        return;
    // A file that the standard output already writes (quilem-cli -o x > x) is the shell's; when
    // the standard output was closed, the open may have been given its descriptor, and the file
    // is the run's.
    struct stat standardOutput {};
    if (handle != STDOUT_FILENO && ::fstat(STDOUT_FILENO, &standardOutput) == 0 &&
        standardOutput.st_dev == opened.st_dev && standardOutput.st_ino == opened.st_ino)
        return;
    // A symbolic link leads to the file that was opened: the target is what is removed.
    std::string path = name;
    if (S_ISLNK(named.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved) == nullptr || ::stat(resolved, &named) != 0)
            return;
        path = resolved;
    }
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return;
    const std::string tail = ", " + EscapeControls(shown.empty() ? path : shown) + " removed";
    if (tail.size() >= sizeof gRemovedTail || !CopyPath(path))
        return;
    std::memcpy(gRemovedTail, tail.c_str(), tail.size() + 1);
    gHandle = handle;
    gDevice = opened.st_dev;
    gInode = opened.st_ino;
    gWatch = wtFile;
}

void ForgetOutputFile() {
    TInterruptHold hold;
    gWatch = wtNothing;
}

void WatchSideFile(int slot, const std::string& temporary, const std::string& name) {
    TInterruptHold hold;
    gSideWatched[slot] = 0;
    // A name too long for the handler is one that no open could have made.
    if (temporary.size() >= PATH_MAX || name.size() >= PATH_MAX)
        return;
    std::memcpy(gSideTemporary[slot], temporary.c_str(), temporary.size() + 1);
    std::memcpy(gSideName[slot], name.c_str(), name.size() + 1);
    gSideWatched[slot] = 1;
}

void ForgetSideFile(int slot) {
    TInterruptHold hold;
    gSideWatched[slot] = 0;
}

TInterruptHold::TInterruptHold() {
    const sigset_t set = Signals();
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

TInterruptHold::~TInterruptHold() {
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}
