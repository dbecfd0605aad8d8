// Pictures the real main window at its designed size, as the program creates it, and writes
// it as a PNG file: window_screenshot FILE.png. Meant for the offscreen platform
// (QT_QPA_PLATFORM=offscreen), which needs no display.

#include <cstdio>

#include <QApplication>
#include <QPixmap>

#include "engine/output_file.h"
#include "engine/random_source.h"
#include "shell/application_shell.h"
#include "shell/fonts.h"
#include "shell/main_window.h"
#include "shell/pictures.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screenshot FILE.png\n");
        return 2;
    }
    TApplicationShell shell(QStringLiteral("quilem"));
    QApplication::setWindowIcon(MainIcon());
    InstallFontSubstitutions();
    TOutputFile output;
    TRandomSource source;
    TForm1 window(shell, output, source);
    window.show();
    window.activateWindow();
    window.resize(window.DesignedSize());
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
