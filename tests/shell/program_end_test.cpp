// The end of the program, through the real event loop (TApplicationShell::Run) and the real
// message boxes: closing the main window requests the end; a run that is going on stops after
// the record it is writing, its boxes close by themselves, and the loop stops.

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <signal.h>

#include <QPushButton>
#include <QTimer>

#include "box_driver.h"
#include "every_service.h"
#include "shell/document_opener.h"
#include "shell/edit_box.h"
#include "shell/help_document.h"
#include "shell/program.h"
#include "shell/program_folder.h"
#include "window_fixture.h"

namespace {

// The real boxes, with a log of what each was and how it ended.
class TRecordingBoxes : public TMessageBoxes {
public:
    explicit TRecordingBoxes(const TApplicationShell& shell) : real_(shell.EndFlag()) {}

    TConfirmAnswer Show(TBoxKind kind, const QString& title, const QString& text) override {
        const TConfirmAnswer answer = real_.Show(kind, title, text);
        Log << text + (answer == caClosed ? QStringLiteral(": closed by itself") : QStringLiteral(": answered"));
        return answer;
    }

    QStringList Log;

private:
    TQtMessageBoxes real_;
};

// Stops a loop that does not stop by itself, so that the test fails instead of hanging.
class TWatchdog {
public:
    TWatchdog() {
        QTimer::singleShot(30000, &guard_, [this] {
            Fired = true;
            QCoreApplication::exit(1);
        });
    }
    bool Fired = false;

private:
    QObject guard_;
};

// A run of `count` records of `length` letters into seq.txt, through the real boxes, and a
// user who does `request` once, as soon as the run has its file open.
struct TLongRun {
    TLongRun(int length, int count) : boxes(f.shell), recordSize(4 + length + 4), wholeSize(count * recordSize) {
        f.shell.SetMessageBoxes(&boxes);
        f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
        f.window.Edit1->setText(QString::number(length));
        f.window.Edit2->setText(QString::number(count));
    }

    // Presses Start and runs the event loop to its end; gives the loop's exit code.
    int Run(const std::function<void()>& request) {
        TWatchdog watchdog;
        TEveryService user([&] {
            const std::optional<TRunProgress>& progress = f.window.Host().LastProgress();
            if (!requested && progress && progress->RecordsDone >= 2) {
                requested = true;
                requestedAt = std::chrono::steady_clock::now();
                request();
            }
        });
        QTimer::singleShot(0, f.window.Button1, [this] { f.window.Button1->click(); });
        const int code = f.shell.Run(f.window);
        endAfterRequest = std::chrono::steady_clock::now() - requestedAt;
        watchdogFired = watchdog.Fired;
        return code;
    }

    QByteArray File() const { return f.FileBytes(QStringLiteral("seq.txt")); }

    // The run stopped with whole records only, fewer than asked for, as its box said; the
    // program ended within a second of the request.
    void ExpectStoppedWithWholeRecords(const QString& box) const {
        QVERIFY(!watchdogFired);
        QVERIFY(requested);
        QVERIFY2(endAfterRequest < std::chrono::seconds(1),
                 qPrintable(QString::number(std::chrono::duration<double>(endAfterRequest).count())));
        const qsizetype size = File().size();
        QVERIFY(size < wholeSize);
        QCOMPARE(size % recordSize, qsizetype(0));
        QCOMPARE(box, QStringLiteral("Stopped: %1 of %2 sequences written.: closed by itself")
                          .arg(size / recordSize)
                          .arg(wholeSize / recordSize));
        QVERIFY(!f.output.IsOpen());
        QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    }

    TWindowFixture f;
    TRecordingBoxes boxes;
    const qsizetype recordSize;
    const qsizetype wholeSize; // every record written
    bool requested = false;
    bool watchdogFired = false;
    std::chrono::steady_clock::time_point requestedAt;
    std::chrono::steady_clock::duration endAfterRequest{};
};

// The whole program as it starts, in a folder of its own that holds the help file, with an
// opener first on the PATH that notes its process id and then stays, as xdg-open does while
// the viewer it started is open.
class TProgramWithLingeringOpener {
public:
    TProgramWithLingeringOpener() : path_(qgetenv("PATH")), startFolder_(QDir::currentPath()) {
        QFile help(dir_.filePath(QString::fromLatin1(kHelpFileName)));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        QFile script(dir_.filePath(QString::fromLatin1(kDocumentOpener)));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(PidPath()) + ".part'\nmv '" +
                     QFile::encodeName(PidPath()) + ".part' '" + QFile::encodeName(PidPath()) + "'\nexec sleep 30\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + path_);
        QDir::setCurrent(dir_.path());
        SetProgramFolder(dir_.path());
        Program.emplace(QStringLiteral("quilem"));
    }
    ~TProgramWithLingeringOpener() {
        Program.reset();
        SetProgramFolder(QString());
        QDir::setCurrent(startFolder_);
        qputenv("PATH", path_);
    }

    // The opener's process id, once it has started; 0 before.
    qint64 OpenerPid() const {
        QFile file(PidPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

    std::optional<TProgram> Program;

private:
    QString PidPath() const { return dir_.filePath(QStringLiteral("opener.pid")); }

    QTemporaryDir dir_;
    const QByteArray path_;
    const QString startFolder_;
};

bool ProcessIsGone(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT

private slots:
    void closingTheWindowWithNoRunEndsAtOnce();
    void closingWhileTheHelpOpenerRunsEndsAtOnce();
    void closingTheWindowDuringALongRun();
    void exitDuringALongRun();
    void closingAbandonsARecordThatTakesTooLong();
};

void TestProgramEnd::closingTheWindowWithNoRunEndsAtOnce() {
    TWindowFixture f;
    TRecordingBoxes boxes(f.shell);
    f.shell.SetMessageBoxes(&boxes);
    TWatchdog watchdog;
    QTimer::singleShot(0, &f.window, [&f] { f.window.close(); });
    QCOMPARE(f.shell.Run(f.window), 0);
    QVERIFY(!watchdog.Fired);
    QVERIFY(f.shell.EndRequested());
    QVERIFY(boxes.Log.isEmpty());
}

// Help > Help, and the window closed while the opener is still there: the program, taken
// apart, ends it without a box for it and without waiting for it.
void TestProgramEnd::closingWhileTheHelpOpenerRunsEndsAtOnce() {
    TProgramWithLingeringOpener started;
    TProgram& program = *started.Program;
    TWatchdog watchdog;
    std::chrono::steady_clock::time_point closedAt;
    QTimer::singleShot(0, &program.Form1(), [&] { program.Form1().Help2->trigger(); });
    QTimer opened;
    opened.setInterval(5);
    QObject::connect(&opened, &QTimer::timeout, &program.Form1(), [&] {
        if (started.OpenerPid() == 0)
            return;
        opened.stop();
        closedAt = std::chrono::steady_clock::now();
        program.Form1().close();
    });
    opened.start();
    QCOMPARE(program.Run(), 0);
    QVERIFY(!watchdog.Fired);
    const qint64 opener = started.OpenerPid();
    QVERIFY(opener != 0);
    QVERIFY(!ProcessIsGone(opener));
    started.Program.reset();
    const std::chrono::duration<double> end = std::chrono::steady_clock::now() - closedAt;
    QVERIFY2(end < std::chrono::milliseconds(300), qPrintable(QString::number(end.count())));
    QVERIFY(ProcessIsGone(opener));
}

// A run of 300 MB, closed once two records are written: the run stops after the record it is
// writing, and the program ends within a second; nothing asks for confirmation.
void TestProgramEnd::closingTheWindowDuringALongRun() {
    TLongRun run(100000, 3000);
    QCOMPARE(run.Run([&] { run.f.window.close(); }), 0);
    QCOMPARE(run.boxes.Log.size(), 1);
    run.ExpectStoppedWithWholeRecords(run.boxes.Log[0]);
}

// File > Exit and Yes while a run writes: the run stops the same way, after the questions.
void TestProgramEnd::exitDuringALongRun() {
    TLongRun run(100000, 3000);
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return), TBoxDriver::Key(Qt::Key_Return)};
    QCOMPARE(run.Run([&] { run.f.window.Exit1->trigger(); }), 0);
    QCOMPARE(run.boxes.Log.size(), 3);
    QCOMPARE(run.boxes.Log.mid(0, 2),
             QStringList({"You are closing the program. Are you sure?: answered", "Closing application: answered"}));
    run.ExpectStoppedWithWholeRecords(run.boxes.Log[2]);
}

// A record that is still being written when the grace after the close is over (here none) is
// abandoned inside: the file keeps the records before it, whole, and no box is shown.
void TestProgramEnd::closingAbandonsARecordThatTakesTooLong() {
    TLongRun run(100000, 3000);
    run.f.window.Host().SetAbandonAfter(std::chrono::milliseconds::zero());
    QCOMPARE(run.Run([&] { run.f.window.close(); }), 0);
    QVERIFY(!run.watchdogFired);
    QVERIFY(run.boxes.Log.isEmpty());
    QCOMPARE(run.File().size(), 2 * run.recordSize);
    QVERIFY(!run.f.output.IsOpen());
    QCOMPARE(run.f.window.StatusText(), QStringLiteral("Ready"));
}

QTEST_MAIN(TestProgramEnd)
#include "program_end_test.moc"
