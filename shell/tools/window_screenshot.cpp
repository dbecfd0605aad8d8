// Pictures one of the program's real windows, as the program creates it, and writes it as a PNG
// file: window_screenshot [WHAT] FILE.png, where WHAT is
//
//   main-window     the main window at its designed size (the default)
//   about-box       the About box, as Help > Info shows it
//   save-question   the question that File > Save asks about an existing seq.txt
//   running         the main window during a run of 60 x 100,000,000 letters, at record 13
//   stop-box        the box that Stop shows in that run
//
// Meant for the offscreen platform (QT_QPA_PLATFORM=offscreen), which needs no display.

#include <cstdio>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "shell/edit_box.h"
#include "shell/program.h"
#include "shell/run_progress_panel.h"
#include "shell/save_dialog.h"

namespace {

void Settle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Runs File > Save with seq chosen in a folder that already holds seq.txt, and pictures the
// question box while it is open; the box is then answered with No.
QPixmap SaveQuestion(TForm1& window) {
    QTemporaryDir folder;
    QFile existing(folder.filePath(QStringLiteral("seq.txt")));
    if (!existing.open(QIODevice::WriteOnly))
        return {};
    existing.close();
    QPixmap picture;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&picture, &poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        Settle();
        picture = box->grab();
        box->reject();
    });
    poll.start();
    window.ApriFileScrittura->SetNextFileName(folder.filePath(QStringLiteral("seq")));
    window.Save1->trigger();
    return picture;
}

// What the picture of a run shows, whatever the machine's pace: 12 of the 60 records written in
// 2 s, so 8 s left. The run's own progress goes on underneath; only the panel is told this.
constexpr TRunProgress kPicturedProgress{12, 60, std::uint64_t{12} * 100000000, std::uint64_t{60} * 100000000};
constexpr std::chrono::milliseconds kPicturedElapsed{2000};

// Runs 60 records of 100,000,000 letters into a temporary folder, pictures the window once 12 are
// written (or, for the box, presses Stop then and pictures the box that says so), and stops.
QPixmap DuringARun(TForm1& window, bool box) {
    QTemporaryDir folder;
    window.ApriFileScrittura->SetNextFileName(folder.filePath(QStringLiteral("seq")));
    window.Save1->trigger();
    window.Edit1->setText(QStringLiteral("100000000"));
    window.Edit2->setText(QStringLiteral("60"));
    window.SetProgressInterval(std::chrono::milliseconds::zero());
    QPixmap picture;
    bool stopped = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (!shown->isVisible())
                return;
            poll.stop();
            Settle();
            if (box)
                picture = shown->grab();
            shown->accept();
            return;
        }
        const std::optional<TRunProgress>& progress = window.Host().LastProgress();
        if (stopped || !progress || progress->RecordsDone < 12)
            return;
        stopped = true;
        if (!box) {
            // The window's own updates would show this machine's pace: they wait while the panel
            // shows the pictured progress.
            window.SetProgressInterval(std::chrono::hours(1));
            Settle();
            if (auto* panel = window.findChild<TRunProgressPanel*>())
                panel->Show(kPicturedProgress, kPicturedElapsed);
            Settle();
            picture = window.grab();
        } else {
            Settle();
        }
        window.Button1->click();
    });
    poll.start();
    window.Button1->click();
    return picture;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const char* what = argc == 3 ? argv[1] : "main-window";
    // Taken now: File > Save makes another folder current.
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    const bool known = std::strcmp(what, "main-window") == 0 || std::strcmp(what, "about-box") == 0 ||
                       std::strcmp(what, "save-question") == 0 || std::strcmp(what, "running") == 0 ||
                       std::strcmp(what, "stop-box") == 0;
    if ((argc != 2 && argc != 3) || !known) {
        std::fprintf(stderr,
                     "usage: window_screenshot [main-window|about-box|save-question|running|stop-box] FILE.png\n");
        return 2;
    }
    TProgram program(QString::fromLatin1(kWindowProgramName));
    TForm1& window = program.Form1();
    window.show();
    window.activateWindow();
    Settle();
    // At its designed size even where the platform's screen is smaller, once the window has
    // been fitted into it.
    window.resize(window.DesignedSize());
    Settle();

    QPixmap picture;
    if (std::strcmp(what, "about-box") == 0) {
        window.Info1->trigger();
        Settle();
        picture = program.AboutBox().grab();
    } else if (std::strcmp(what, "save-question") == 0) {
        picture = SaveQuestion(window);
    } else if (std::strcmp(what, "running") == 0 || std::strcmp(what, "stop-box") == 0) {
        picture = DuringARun(window, std::strcmp(what, "stop-box") == 0);
    } else {
        picture = window.grab();
    }
    if (picture.isNull() || !picture.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
