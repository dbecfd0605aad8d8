// Times one generation run through the main window against the same run through the engine
// with a silent host: window_run_bench [LENGTH [COUNT [REPEATS]]], by default 1 record of
// 100,000,000 letters, best of 3. Runs on the offscreen platform unless another is set. The
// window's message boxes are answered at once; both runs write a real file from the same seed,
// so their files must be identical. Prints figures; never fails a build.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "bench/silent_host.h"
#include "engine/run/generation_run.h"
#include "shell/edit_box.h"
#include "shell/program.h"
#include "shell/save_dialog.h"

namespace {

class TAnsweredBoxes : public TMessageBoxes {
public:
    TConfirmAnswer Show(TBoxKind, const QString&, const QString& text) override {
        if (text != QString::fromLatin1(kEndMessage))
            std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
        return caYes;
    }
};

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QByteArray Digest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray("unreadable");
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string length = argc > 1 ? argv[1] : "100000000";
    const std::string count = argc > 2 ? argv[2] : "1";
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QTemporaryDir dir;
    const QString enginePath = dir.filePath(QStringLiteral("engine.txt"));
    const QString windowPath = dir.filePath(QStringLiteral("window.txt"));

    TProgram program(QString::fromLatin1(kWindowProgramName));
    TAnsweredBoxes boxes;
    program.Shell().SetMessageBoxes(&boxes);
    TForm1& window = program.Form1();
    TRandomSource& windowSource = program.Source();
    window.show();
    QApplication::processEvents();
    // File > Save, with the dialog answered at once.
    window.ApriFileScrittura->SetNextFileName(windowPath);
    window.Save1->trigger();
    window.Edit1->setText(QString::fromStdString(length));
    window.Edit2->setText(QString::fromStdString(count));

    double engineBest = 1e9;
    double windowBest = 1e9;
    double unthrottledBest = 1e9;
    for (int i = 0; i < repeats; ++i) {
        TSilentHost host({"25", "25", "25", "25", length, count}, enginePath.toStdString());
        TOutputFile output;
        output.Bind(enginePath.toStdString());
        TRandomSource source;
        source.Seed(0);
        engineBest = std::min(engineBest, Seconds([&] { RunGeneration(host, output, source); }));

        window.Host().SetServiceInterval(TWindowRunHost::kServiceInterval);
        windowSource.Seed(0);
        windowBest = std::min(windowBest, Seconds([&] { window.Button1->click(); }));

        window.Host().SetServiceInterval(std::chrono::nanoseconds::zero());
        windowSource.Seed(0);
        unthrottledBest = std::min(unthrottledBest, Seconds([&] { window.Button1->click(); }));
    }
    const bool same = Digest(enginePath) == Digest(windowPath);
    std::printf("run of %s x %s letters, best of %d\n", count.c_str(), length.c_str(), repeats);
    std::printf("  engine, silent host:                      %8.3f s\n", engineBest);
    std::printf("  main window, offscreen:                   %8.3f s  (%.2fx the engine)\n", windowBest,
                windowBest / engineBest);
    std::printf("  main window, every ServiceEvents handed:  %8.3f s  (%.2fx the engine)\n", unthrottledBest,
                unthrottledBest / engineBest);
    std::printf("  files identical: %s\n", same ? "yes" : "NO");
    return 0;
}
