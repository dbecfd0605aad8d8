/*
 * Starts a program with posix_spawn, routes its output streams and returns how it ended, what it
 * wrote and its peak memory. RunChild first collects the redirections as file actions, then
 * spawns, closes its own copies of the writing ends, drains pipes and terminal, and only then
 * reaps the child. That order prevents deadlock: a child facing a full pipe can't end until
 * someone reads, and a reader sees the end only once no writer is left. Streams sent to files are
 * read back after the child has ended. Shell and RunCli add test expectations on top.
 */
#include "tests/support/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Owns the list of steps the child carries out, in the order added, before the program starts.
class TFileActions {
public:
    TFileActions() { posix_spawn_file_actions_init(&actions_); }
    ~TFileActions() { posix_spawn_file_actions_destroy(&actions_); }
    void Open(int fd, const std::string& path, int flags) {
        if (posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0644) != 0)
            Fail("addopen");
    }
    void Dup(int from, int to) {
        if (posix_spawn_file_actions_adddup2(&actions_, from, to) != 0)
            Fail("adddup2");
    }
    // Relative paths in opens added after this one are resolved from the new folder.
    void Chdir(const std::filesystem::path& folder) {
        if (posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) != 0)
            Fail("addchdir");
    }
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// A descriptor closed at the end of its scope.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() { Reset(); }
    // The source gives up its descriptor, so it is closed only once; a growing vector of TFd
    // depends on this.
    TFd(TFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TFd& operator=(TFd&&) = delete;
    int Get() const { return fd_; }
    // Without an argument it closes and leaves -1, the mark by which Collect knows a finished
    // reader.
    void Reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Where one stream of the child goes, and how the parent collects it.
struct TCapture {
    std::filesystem::path File; // for smFile
    TFd Reader;                 // for smPipe and Terminal: the parent's end
    std::string* Into = nullptr;
    std::size_t Keep = std::numeric_limits<std::size_t>::max();
};

// wait4 reports the resource usage of this one child along with its status.
void Wait(pid_t pid, TChildResult& result) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            Fail("wait4");
    result.MaxResidentKb = static_cast<long>(usage.ru_maxrss);
    result.Exited = WIFEXITED(status);
    if (result.Exited)
        result.ExitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.Signal = WTERMSIG(status);
}

// Reads the pipes and the terminal until every writer has gone (a terminal's master then
// reports EIO) or the reader has taken what it keeps.
void Collect(std::vector<TCapture*> captures) {
    // Streams sent to a file or device have no reader and drop out here; if none is left, the
    // function returns at once.
    std::erase_if(captures, [](TCapture* c) { return c->Reader.Get() < 0; });
    while (!captures.empty()) {
        std::vector<pollfd> polls;
        for (const TCapture* c : captures)
            polls.push_back(pollfd{c->Reader.Get(), POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            Fail("poll");
        }
        for (std::size_t i = 0; i < polls.size(); ++i) {
            // A hang-up or error also sets revents, though only POLLIN was asked for; the read
            // below then finds the end.
            if (polls[i].revents == 0)
                continue;
            TCapture& c = *captures[i];
            char buffer[65536];
            // Never reads past Keep: with Keep 10 and 4 bytes held, at most 6 are asked for. The
            // subtraction can't wrap, because a reader is closed once it reaches Keep.
            const std::size_t want = std::min(sizeof buffer, c.Keep - c.Into->size());
            const ssize_t n = ::read(c.Reader.Get(), buffer, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                c.Into->append(buffer, static_cast<std::size_t>(n));
            // If the limit is reached while the child still writes to a pipe, closing the reader
            // makes its next write fail with EPIPE or raise SIGPIPE.
            if (n <= 0 || c.Into->size() >= c.Keep)
                c.Reader.Reset();
        }
        // Removed only after the loop, so that polls[i] and captures[i] stay matched within a
        // round.
        std::erase_if(captures, [](TCapture* c) { return c->Reader.Get() < 0; });
    }
}

} // namespace

std::string Shell(const TTempFolder& folder, const std::string& command) {
    const TChildResult result = RunChild("/bin/sh", {"-c", command}, folder.Path());
    // A child killed by a signal leaves ExitStatus at -1 and so fails here too. The test goes on,
    // and the output is still returned.
    EXPECT_EQ(result.ExitStatus, 0) << command << ": " << result.Err;
    return result.Out;
}

void RunCli(const TTempFolder& folder, const std::vector<std::string>& args) {
    std::vector<std::string> quiet = args;
    quiet.push_back("-q");
    const TChildResult result = RunChild(CliPath(), quiet, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
}

std::string CliPath() {
    return QUILEM_CLI_PATH;
}

TChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const TChildStreams& streams) {
    TChildResult result;
    TFileActions actions;
    actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY);
    actions.Chdir(folder);

    TFd terminalSlave;
    TCapture terminal;
    if (streams.Out == smTerminal || streams.Err == smTerminal) {
        int master = -1;
        int slave = -1;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = streams.Columns;
        if (::openpty(&master, &slave, nullptr, nullptr, &size) < 0)
            Fail("openpty");
        terminal.Reader.Reset(master);
        terminalSlave.Reset(slave);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        terminal.Into = streams.Err == smTerminal ? &result.Err : &result.Out;
    }

    // Keeps the pipes' writing ends open until the spawn, because the recorded dup steps name them
    // by number.
    std::vector<TFd> childEnds;
    TCapture out;
    TCapture err;
    // Adds the child's step for one stream and notes in the capture where its output will be
    // found: a Reader for Collect, or a File read at the end.
    const auto route = [&](TStream kind, int fd, TCapture& capture, std::string& into, const char* suffix) {
        capture.Into = &into;
        switch (kind) {
        case smFile:
            // For /tmp/abc this gives /tmp/abc.stdout, outside the child's working folder. The
            // child opens it after its change of folder, so the folder's path must be absolute.
            capture.File = folder.parent_path() / (folder.filename().string() + suffix);
            actions.Open(fd, capture.File, O_WRONLY | O_CREAT | O_TRUNC);
            break;
        case smNull:
            actions.Open(fd, "/dev/null", O_WRONLY);
            break;
        case smFull:
            actions.Open(fd, "/dev/full", O_WRONLY);
            break;
        case smPipe: {
            int ends[2];
            // Close-on-exec drops the original ends in the child; the copy made by dup2 doesn't
            // inherit the flag and stays open.
            if (::pipe2(ends, O_CLOEXEC) < 0)
                Fail("pipe2");
            capture.Reader.Reset(ends[0]);
            childEnds.emplace_back(ends[1]);
            actions.Dup(ends[1], fd);
            break;
        }
        case smTerminal:
            actions.Dup(terminalSlave.Get(), fd);
            break;
        }
    };
    route(streams.Out, STDOUT_FILENO, out, result.Out, ".stdout");
    route(streams.Err, STDERR_FILENO, err, result.Err, ".stderr");
    // Limits a piped stdout only; the terminal's capture keeps its own unlimited default.
    out.Keep = streams.OutKeep;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal ignored by the test runner would otherwise stay ignored in the child.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The program is taken as a path, without a search of PATH, and inherits this process's
    // environment.
    const int error = posix_spawn(&pid, program.c_str(), actions.Get(), &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        // posix_spawn returns its error, while Fail reads errno.
        errno = error;
        Fail("posix_spawn " + program);
    }
    // Only the child holds the writing ends now, so that the readers see their end.
    childEnds.clear();
    // While the parent holds the slave open, the master would never report the end.
    terminalSlave.Reset();

    // The child hasn't been reaped yet, so its id stays valid here even if it has already ended.
    if (streams.WhileRunning)
        streams.WhileRunning(pid);
    Collect({&out, &err, &terminal});
    Wait(pid, result);
    for (TCapture* capture : {&out, &err}) {
        if (capture->File.empty())
            continue;
        *capture->Into = ReadFile(capture->File);
        // Taking an error code keeps a failed removal from throwing.
        std::error_code ignored;
        std::filesystem::remove(capture->File, ignored);
    }
    return result;
}
