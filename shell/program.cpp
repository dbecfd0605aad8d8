#include "shell/program.h"

#include <csignal>
#include <cstdio>

#include <QApplication>

#include "engine/draw_path.h"
#include "engine/output_file.h"
#include "engine/random_source.h"
#include "shell/about_box.h"
#include "shell/application_shell.h"
#include "shell/fonts.h"
#include "shell/main_window.h"
#include "shell/pictures.h"

int RunProgram(int argc, char* argv[]) {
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
    QApplication application(argc, argv);
    // Closing the main window only asks for the end; the shell ends the loop itself.
    QApplication::setQuitOnLastWindowClosed(false);
    TApplicationShell shell(TitleFromExecutableName(QCoreApplication::applicationFilePath()));
    QApplication::setWindowIcon(MainIcon());
    // Docks match the window to its menu entry (share/applications) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quilem.Quilem"));
    InstallFontSubstitutions();

    TOutputFile output;
    TRandomSource source;
    TForm1 Form1(shell, output, source);
    TAboutBox AboutBox;
    Form1.SetAboutBox(AboutBox);
    // On this desktop the window manager applies a wish to start maximised or minimised when
    // the window is mapped; the program itself shows it normally.
    const int code = shell.Run(Form1, srNormal);
    // A run that failed may have left its file open with whole records pending: they go to the
    // file here, where a failure to write or release it can still be shown.
    shell.Handle([&output] { output.Finish(); });
    return code;
}
