// The end of the program, through the real event loop (TApplicationShell::Run) and the real
// message boxes: closing the main window only requests the end; a running handler goes on to
// its end, its boxes close by themselves, and the loop stops.

#include <functional>

#include <QPushButton>
#include <QTimer>

#include "box_driver.h"
#include "every_service.h"
#include "shell/edit_box.h"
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
    TLongRun(int length, int count) : boxes(f.shell), wholeSize(count * (4 + length + 4)) {
        f.shell.SetMessageBoxes(&boxes);
        f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
        f.window.Edit1->setText(QString::number(length));
        f.window.Edit2->setText(QString::number(count));
    }

    // Presses Start and runs the event loop to its end; gives the loop's exit code.
    int Run(const std::function<void()>& request) {
        TWatchdog watchdog;
        TEveryService user([&] {
            if (!requested && f.output.IsOpen()) {
                requested = true;
                request();
                fileWhenRequested = File();
            }
        });
        QTimer::singleShot(0, f.window.Button1, [this] { f.window.Button1->click(); });
        const int code = f.shell.Run(f.window);
        watchdogFired = watchdog.Fired;
        return code;
    }

    QByteArray File() const { return f.FileBytes(QStringLiteral("seq.txt")); }

    TWindowFixture f;
    TRecordingBoxes boxes;
    const qsizetype wholeSize; // every record written
    bool requested = false;
    bool watchdogFired = false;
    QByteArray fileWhenRequested;
};

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT

private slots:
    void closingTheWindowWithNoRunEndsAtOnce();
    void closingTheWindowDuringALongRun();
    void exitDuringALongRun();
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

void TestProgramEnd::closingTheWindowDuringALongRun() {
    TLongRun run(200000, 5);
    bool visibleAfterClose = false;
    const int code = run.Run([&] {
        run.f.window.close();
        visibleAfterClose = run.f.window.isVisible();
    });
    QCOMPARE(code, 0);
    QVERIFY(!run.watchdogFired);
    QVERIFY(run.requested);
    QVERIFY(visibleAfterClose);
    // The run went on to its end: every record written, the file closed, "End." shown and
    // gone by itself; nothing asked for confirmation.
    QVERIFY(run.fileWhenRequested.size() < run.wholeSize);
    QCOMPARE(run.File().size(), run.wholeSize);
    QVERIFY(!run.f.output.IsOpen());
    QCOMPARE(run.boxes.Log, QStringList({"End.: closed by itself"}));
    QCOMPARE(run.f.window.StatusText(), QStringLiteral("Ready"));
}

// File > Exit and Yes while a run writes: the run is not cut short.
void TestProgramEnd::exitDuringALongRun() {
    TLongRun run(100000, 3);
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return), TBoxDriver::Key(Qt::Key_Return)};
    QCOMPARE(run.Run([&] { run.f.window.Exit1->trigger(); }), 0);
    QVERIFY(!run.watchdogFired);
    QVERIFY(run.requested);
    QVERIFY(run.fileWhenRequested.size() < run.wholeSize);
    QCOMPARE(run.File().size(), run.wholeSize);
    QVERIFY(!run.f.output.IsOpen());
    QCOMPARE(run.boxes.Log, QStringList({"You are closing the program. Are you sure?: answered",
                                         "Closing application: answered", "End.: closed by itself"}));
}

QTEST_MAIN(TestProgramEnd)
#include "program_end_test.moc"
