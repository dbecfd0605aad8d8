// The end of the program, through the real event loop (TApplicationShell::Run) and the real
// message boxes: closing the main window only requests the end; a running handler goes on to
// its end, its boxes close by themselves, and the loop stops.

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
    TWindowFixture f;
    TRecordingBoxes boxes(f.shell);
    f.shell.SetMessageBoxes(&boxes);
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("200000"));
    f.window.Edit2->setText(QStringLiteral("5"));
    TWatchdog watchdog;
    bool closed = false;
    bool visibleAfterClose = false;
    QByteArray fileWhenClosed;
    TEveryService user([&] {
        if (!closed && f.output.IsOpen()) {
            closed = true;
            f.window.close();
            visibleAfterClose = f.window.isVisible();
            fileWhenClosed = f.FileBytes(QStringLiteral("seq.txt"));
        }
    });
    QTimer::singleShot(0, f.window.Button1, [&f] { f.window.Button1->click(); });
    QCOMPARE(f.shell.Run(f.window), 0);
    QVERIFY(!watchdog.Fired);
    QVERIFY(closed);
    QVERIFY(visibleAfterClose);
    // The run went on to its end: every record written, the file closed, "End." shown and
    // gone by itself; nothing asked for confirmation.
    QVERIFY(fileWhenClosed.size() < 5 * (4 + 200000 + 4));
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")).size(), qsizetype(5 * (4 + 200000 + 4)));
    QVERIFY(!f.output.IsOpen());
    QCOMPARE(boxes.Log, QStringList({"End.: closed by itself"}));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
}

// File > Exit and Yes while a run writes: the run is not cut short.
void TestProgramEnd::exitDuringALongRun() {
    TWindowFixture f;
    TRecordingBoxes boxes(f.shell);
    f.shell.SetMessageBoxes(&boxes);
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("100000"));
    f.window.Edit2->setText(QStringLiteral("3"));
    TWatchdog watchdog;
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return), TBoxDriver::Key(Qt::Key_Return)};
    bool exited = false;
    QByteArray fileWhenExited;
    TEveryService user([&] {
        if (!exited && f.output.IsOpen()) {
            exited = true;
            f.window.Exit1->trigger();
            fileWhenExited = f.FileBytes(QStringLiteral("seq.txt"));
        }
    });
    QTimer::singleShot(0, f.window.Button1, [&f] { f.window.Button1->click(); });
    QCOMPARE(f.shell.Run(f.window), 0);
    QVERIFY(!watchdog.Fired);
    QVERIFY(exited);
    QVERIFY(fileWhenExited.size() < 3 * (4 + 100000 + 4));
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")).size(), qsizetype(3 * (4 + 100000 + 4)));
    QVERIFY(!f.output.IsOpen());
    QCOMPARE(boxes.Log, QStringList({"You are closing the program. Are you sure?: answered",
                                     "Closing application: answered", "End.: closed by itself"}));
}

QTEST_MAIN(TestProgramEnd)
#include "program_end_test.moc"
