#include "shell/before_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include <QtGlobal>

namespace {

constexpr const char* kHelp =
    "Usage: quilem [Qt options]\n"
    "\n"
    "The desktop program of QUILEM: writes random nucleotide sequences to a text file, with the\n"
    "share of a, c, g and t in whole percent, the length and the number of sequences set in one\n"
    "window. It takes no options of its own; the toolkit's own (-platform, -display, ...) apply.\n"
    "\n"
    "  -h, --help     Print this text and exit\n"
    "  --version      Print the version and exit\n"
    "\n"
    "For scripts, pipelines and runs from a chosen seed use quilem-cli, which writes the same\n"
    "bytes without a window. See quilem(1) and quilem-cli(1).\n";

constexpr const char* kNoDisplay =
    "quilem: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
    "quilem-cli writes the same files without one\n";

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether a display is named, or the toolkit is told to draw elsewhere (offscreen, a VNC or
// frame buffer device), on the command line or in the environment.
bool DisplayOrPlatformGiven(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform" || arg == "-display" || arg == "--display")
            return true;
    }
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY"))
        return true;
    // A platform other than the desktop's own two needs no display variable.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || *platform == '\0')
        return false;
    const std::string_view name(platform);
    return name.substr(0, 3) != "xcb" && name.substr(0, 7) != "wayland";
}

QtMessageHandler gUsualHandler = nullptr;

void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        // The toolkit's warnings on the way to a fatal end ("could not connect to display")
        // would make its one line several; they are dropped until the window can be made.
        return;
    }
    (void)context;
    (void)message;
    constexpr std::string_view kLine =
        "quilem: the window cannot be opened: no display that the toolkit can reach; quilem-cli writes "
        "the same files without one\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kLine.data(), kLine.size());
    ::_exit(1);
}

} // namespace

std::optional<int> EndBeforeWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "-help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs("quilem " QUILEM_VERSION "\n", stdout);
            return 0;
        }
    }
    if (!DisplayOrPlatformGiven(argc, argv)) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    return std::nullopt;
}

void GuardStart() {
    gUsualHandler = qInstallMessageHandler(OnStartMessage);
}

void EndGuardedStart() {
    qInstallMessageHandler(gUsualHandler);
}
