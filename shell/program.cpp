#include "shell/program.h"

#include <csignal>
#include <cstdio>
#include <optional>

#include <QApplication>

#include "engine/draw/draw_path.h"
#include "shell/before_window.h"
#include "shell/fonts.h"
#include "shell/pictures.h"

namespace {

// Settings of the application as a whole, made before the program's first window.
QString PrepareApplication(const QString& executableName) {
    // Closing the main window only asks for the end; the shell ends the loop itself.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(MainIcon());
    // Docks match the window to its menu entry (share/applications) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quilem.Quilem"));
    InstallFontSubstitutions();
    return TitleFromExecutableName(executableName);
}

} // namespace

TProgram::TProgram(const QString& executableName)
    : shell_(PrepareApplication(executableName)), output_(fileSystem_), form1_(shell_, output_, source_) {
    form1_.SetAboutBox(aboutBox_);
}

int TProgram::Run() {
    const int code = shell_.Run(form1_);
    // A run that failed may have left its file open with whole records pending: they go to the
    // file here, where a failure to write or release it can still be shown.
    shell_.Handle([this] { output_.Finish(); });
    return code;
}

int RunProgram(int argc, char* argv[]) {
    if (const std::optional<int> status = EndBeforeWindow(argc, argv))
        return *status;
    // Only a user who started the program from a terminal sets the draw path, so the refusal
    // goes there, before any window opens.
    try {
        ChooseDrawPathFromEnvironment();
    } catch (const EDrawPathRefused& refused) {
        std::fprintf(stderr, "quilem: %s\n", WithFullStop(refused.Message()).c_str());
        return 2;
    }
    // The file-size limit (ulimit -f) is a failed write like a full disk, shown in the error box,
    // and the file keeps what fitted.
    std::signal(SIGXFSZ, SIG_IGN);
    GuardStart();
    QApplication application(argc, argv);
    EndGuardedStart();
    TProgram program(QCoreApplication::applicationFilePath());
    return program.Run();
}
