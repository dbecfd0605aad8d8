// quilem-cli: the QUILEM generation engine for scripts and pipelines. See cli/app/cli_app.h.

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "cli/app/cli_app.h"
#include "cli/output/interrupt_cleanup.h"
#include "cli/terminal/messages.h"
#include "engine/draw/draw_path.h"
#include "fields/errors.h"

namespace {

// Straight to the descriptor, past the stream whose buffer may be what failed; without the
// memory for the line, a fixed one.
void ReportEscapedFailure(const char* what) noexcept {
    std::string_view line = "quilem-cli: failed.\n";
    std::string text;
    try {
        text = std::string(kCliProgramName) + ": " + EscapeControls(WithFullStop(what)) + "\n";
        line = text;
    } catch (...) {
    }
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe on the output is an ordinary end: the write reports EPIPE, and the front end
    // ends quietly instead of being killed.
    std::signal(SIGPIPE, SIG_IGN);
    // The file-size limit (ulimit -f) is a failed write like a full disk: EFBIG, reported, and
    // the file keeps what fitted.
    std::signal(SIGXFSZ, SIG_IGN);
    // With the standard error closed (2>&-), the next file opened would take its descriptor, and
    // messages and a report on the standard error would go into it: the descriptor is held by
    // the root folder, opened for reading, so that those writes fail as they do on a closed one
    // and /dev/stderr cannot be opened for writing.
    if (::fcntl(STDERR_FILENO, F_GETFD) < 0)
        if (const int held = ::open("/", O_RDONLY | O_DIRECTORY); held >= 0 && held != STDERR_FILENO)
            ::close(held);

    try {
        ChooseDrawPathFromEnvironment();
    } catch (const EDrawPathRefused& refused) {
        std::cerr << kCliProgramName << ": " << WithFullStop(refused.Message()) << "\n";
        return kExitUsage;
    }

    // The run reports its own failures; whatever else escapes (memory for the arguments, a
    // lock the system refuses) is one line and a failed run, never an abort.
    try {
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        std::size_t width = 0;
        winsize size{};
        if (::isatty(STDERR_FILENO) && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0)
            width = size.ws_col;
        InstallInterruptCleanup(::isatty(STDERR_FILENO) != 0);
        const TCliEnvironment environment{std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0,
                                          ::isatty(STDOUT_FILENO) != 0, width};
        return RunCli(args, environment);
    } catch (const std::bad_alloc&) {
        // In the words of EOutOfMemory, which itself would need memory to make.
        ReportEscapedFailure("Out of memory");
    } catch (const std::exception& error) {
        ReportEscapedFailure(error.what());
    } catch (...) {
        ReportEscapedFailure("unknown failure");
    }
    return kExitFailed;
}
