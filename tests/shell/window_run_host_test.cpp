// Start through the real window: the run reads and writes the window's fields, shows its
// messages in the shell's boxes, sets the status bar and services the window's events.

#include "shell/window_run_host.h"

#include <csignal>
#include <sys/resource.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "box_driver.h"
#include "engine/draw/sequence_generator.h"
#include "engine/run/generation_run.h"
#include "every_service.h"
#include "shell/edit_box.h"
#include "shell/run_progress_panel.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/record_support.h"
#include "tests/support/recording_host.h"
#include "window_fixture.h"

namespace {

const QString kComputing = QStringLiteral("Computing... Please wait");

QByteArray Record(int number, const QByteArray& sequence) {
    return ">" + QByteArray::number(number) + "\r\n" + sequence + "\r\n\r\n";
}

// The file that the engine writes for `count` records of `length` letters at 25 % each.
QByteArray RunOfTheEngine(std::uint32_t seed, int length, int count) {
    QTemporaryDir dir;
    TRecordingHost host;
    host.FileName = dir.filePath(QStringLiteral("engine.txt")).toStdString();
    host.Fields[pfLength] = std::to_string(length);
    host.Fields[pfCount] = std::to_string(count);
    TOutputFile output;
    output.Bind(host.FileName);
    TRandomSource source;
    source.Seed(seed);
    RunGeneration(host, output, source);
    QFile file(QString::fromStdString(host.FileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWindowRunHost : public QObject {
    Q_OBJECT

private slots:
    void hostReadsAndWritesTheWindow();
    void seededRunWritesTheKnownRecords_data();
    void seededRunWritesTheKnownRecords();
    void statusTextsOfARun();
    void correctionRewritesTheFieldsBeforeTheRun();
    void noFileChosenRefusesAfterTheCorrection();
    void failingRunShowsTheErrorAndReturnsToReady();
    void failingOpenShowsTheIoError();
    void failedWriteLeavesTheWholeRecordsAtOnce();
    void fullDiskLeavesTheWholeRecordsAndSaysHowMany();
    void startDuringARunStopsIt();
    void stopWithTheRealBoxShowsTheSeedThatRepeatsTheRun();
    void ctrlCCopiesTheSelectedSeed_data();
    void ctrlCCopiesTheSelectedSeed();
    void backspaceInAPercentFieldDuringARunDoesNotStopIt();
    void progressShowsTheRecordsDone();
    void fieldsEditedDuringARunTakeEffectFromTheNextRecord();
    void saveInsideARecordChoosesTheFileOfTheNextRun();
    void serviceEventsIsThrottled();
};

void TestWindowRunHost::hostReadsAndWritesTheWindow() {
    TWindowFixture f;
    TRunHost& host = f.window.Host();
    QCOMPARE(host.FieldText(pfPercentA), std::string("25"));
    QCOMPARE(host.FieldText(pfLength), std::string("100"));
    QCOMPARE(host.FieldText(pfCount), std::string("1"));
    host.SetFieldText(pfPercentG, "30");
    QCOMPARE(f.window.Edit_g->text(), QStringLiteral("30"));
    QVERIFY(!host.RnaChecked());
    f.window.rna->setChecked(true);
    QVERIFY(host.RnaChecked());
    QCOMPARE(host.OutputFileName(), std::string());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("x.fa")));
    QCOMPARE(host.OutputFileName(), f.PathOf(QStringLiteral("x.fa")).toStdString());
    QCOMPARE(f.output.Name(), f.PathOf(QStringLiteral("x.txt")).toStdString());
    host.SetStatus("Computing... Please wait");
    QCOMPARE(f.window.StatusText(), kComputing);
    host.PlainMessage("End.");
    host.InformationBox("Writing file not selected!");
    QCOMPARE(f.boxes.Texts(), QStringList({"End.", "Writing file not selected!"}));
    QCOMPARE(f.boxes.Shown[0].Kind, bkPlain);
    QCOMPARE(f.boxes.Shown[1].Kind, bkInformation);
}

void TestWindowRunHost::seededRunWritesTheKnownRecords_data() {
    QTest::addColumn<bool>("rna");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("dna") << false << Record(1, "acaga") + Record(2, "taagt");
    QTest::newRow("rna") << true << Record(1, "acaga") + Record(2, "uaagu");
}

void TestWindowRunHost::seededRunWritesTheKnownRecords() {
    QFETCH(bool, rna);
    QFETCH(QByteArray, file);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("5"));
    f.window.Edit2->setText(QStringLiteral("2"));
    f.window.rna->setChecked(rna);
    f.source.Seed(0);
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({"End."}));
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")), file);
}

void TestWindowRunHost::statusTextsOfARun() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("5000"));
    f.window.Edit2->setText(QStringLiteral("2"));
    QStringList during;
    TEveryService watch([&] {
        if (during.isEmpty() || during.back() != f.window.StatusText())
            during << f.window.StatusText();
    });
    QString atEnd;
    f.boxes.OnShow = [&](const TShownBox&) { atEnd = f.window.StatusText(); };
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QTest::keyClick(f.window.Button1, Qt::Key_Space);
    // Seen at each servicing of the run: while it writes, then after "End.".
    QCOMPARE(during, QStringList({kComputing, QStringLiteral("Ready")}));
    QCOMPARE(f.boxes.Texts(), QStringList({"End."}));
    QCOMPARE(atEnd, QStringLiteral("Ready"));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")).size(), qsizetype(2 * (4 + 5000 + 4)));
}

void TestWindowRunHost::correctionRewritesTheFieldsBeforeTheRun() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit_a->setText(QStringLiteral("40"));
    f.window.Edit_c->setText(QStringLiteral("30"));
    f.window.Edit_g->setText(QStringLiteral("20"));
    f.window.Edit_t->setText(QStringLiteral("20"));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({"Sum of per cent values is higher than 100%", "End."}));
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("30"));
}

void TestWindowRunHost::noFileChosenRefusesAfterTheCorrection() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.window.Edit_t->setText(QStringLiteral("15"));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({"Sum of percent values is lower than 100%", "Writing file not selected!"}));
    QCOMPARE(f.window.Edit_t->text(), QStringLiteral("25"));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
}

void TestWindowRunHost::failingRunShowsTheErrorAndReturnsToReady() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit2->setText(QStringLiteral("x"));
    QString statusAtTheBox;
    f.boxes.OnShow = [&](const TShownBox&) { statusAtTheBox = f.window.StatusText(); };
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({"'x' is not a valid integer value."}));
    QCOMPARE(f.boxes.Shown[0].Kind, bkError);
    QCOMPARE(f.boxes.Shown[0].Title, QStringLiteral("quilem"));
    QCOMPARE(statusAtTheBox, QStringLiteral("Ready"));
    QCOMPARE(f.window.Button1->text(), QStringLiteral("Start"));
    QVERIFY(!QFile::exists(f.PathOf(QStringLiteral("seq.txt"))));
    // The window stays usable, and the next run completes.
    f.window.Edit2->setText(QStringLiteral("1"));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts().back(), QStringLiteral("End."));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
}

void TestWindowRunHost::failingOpenShowsTheIoError() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("folder.txt")));
    f.ChooseOutputFile(f.PathOf(QStringLiteral("folder.txt")));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({"File access denied."}));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
}

// A write that fails in the middle of a run (here the file-size limit of `ulimit -f`): the whole
// records reach the file at once, and no part of the next one, while the program goes on; the box
// keeps the code's line and says which file, why, and what it holds; the status is "Ready".
void TestWindowRunHost::failedWriteLeavesTheWholeRecordsAtOnce() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("30000"));
    f.window.Edit2->setText(QStringLiteral("10"));
    f.source.Seed(11);
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limit = before;
    limit.rlim_cur = 100000;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(f.boxes.Shown.size(), 1u);
    QCOMPARE(f.boxes.Shown[0].Kind, bkError);
    QCOMPARE(f.boxes.Shown[0].Text,
             QStringLiteral("I/O error 1027.\n%1: File too large; it holds the first 3 whole records.")
                 .arg(f.PathOf(QStringLiteral("seq.txt"))));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QVERIFY(!f.output.IsOpen());
    // The limit of 100000 bytes holds three whole records of 30008; what fitted of the fourth is cut off.
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")), RunOfTheEngine(11, 30000, 3));
}

// A disk that fills inside record 11 of 60: the file keeps the first 10 records and nothing of
// the 11th, and the box keeps "I/O error 112." and says which file, why, and what it holds.
void TestWindowRunHost::fullDiskLeavesTheWholeRecordsAndSaysHowMany() {
    TFakeFileSystem disk;
    TWindowFixture f(disk);
    QVERIFY(f.ShowActive());
    const QString path = f.PathOf(QStringLiteral("out.txt"));
    f.ChooseOutputFile(path);
    f.window.Edit1->setText(QStringLiteral("1000"));
    f.window.Edit2->setText(QStringLiteral("60"));
    f.source.Seed(5);
    // Records 1..9 take 1008 bytes, record 10 takes 1009.
    disk.FreeBytes = 9 * 1008 + 1009 + 500;
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Shown.size(), 1u);
    QCOMPARE(f.boxes.Shown[0].Kind, bkError);
    QCOMPARE(
        f.boxes.Shown[0].Text,
        QStringLiteral("I/O error 112.\n%1: No space left on device; it holds the first 10 whole records.").arg(path));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QVERIFY(!f.output.IsOpen());
    QCOMPARE(QByteArray::fromStdString(disk.Files[path.toStdString()]), RunOfTheEngine(5, 1000, 10));
}

// Pressed again during a run, the button is Stop: no second run starts inside the first, and the
// run ends after its record with one box that says how many of the records it wrote.
void TestWindowRunHost::startDuringARunStopsIt() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("3000"));
    f.window.Edit2->setText(QStringLiteral("5"));
    f.source.Seed(8);
    int presses = 0;
    QString textWhileRunning;
    TEveryService user([&] {
        const std::optional<TRunProgress>& progress = f.window.Host().LastProgress();
        if (presses == 0 && progress && progress->RecordsDone == 2) {
            ++presses;
            textWhileRunning = f.window.Button1->text();
            QTest::mouseClick(f.window.Button1, Qt::LeftButton);
        }
    });
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(presses, 1);
    QCOMPARE(textWhileRunning, QStringLiteral("Stop"));
    // Pressed once record 2 was written: the run ends before record 3.
    QCOMPARE(f.boxes.Shown.size(), 1u);
    QCOMPARE(f.boxes.Shown[0].Kind, bkInformation);
    QCOMPARE(f.boxes.Shown[0].Text, QStringLiteral("Stopped: 2 of 5 sequences written."));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QCOMPARE(f.window.Button1->text(), QStringLiteral("Start"));
    QVERIFY(!f.output.IsOpen());
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")), RunOfTheEngine(8, 3000, 2));
}

// The user presses Space on Stop once three records are written; the real information box is
// answered with Enter. The seed shown then makes quilem-cli write the same three records.
void TestWindowRunHost::stopWithTheRealBoxShowsTheSeedThatRepeatsTheRun() {
    TWindowFixture f;
    f.shell.SetMessageBoxes(nullptr);
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit_a->setText(QStringLiteral("40"));
    f.window.Edit_c->setText(QStringLiteral("10"));
    f.window.Edit_g->setText(QStringLiteral("10"));
    f.window.Edit_t->setText(QStringLiteral("40"));
    f.window.Edit1->setText(QStringLiteral("20000"));
    f.window.Edit2->setText(QStringLiteral("50"));
    f.window.rna->setChecked(true);
    const std::uint32_t seedAtStart = f.source.State();
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return)};
    bool pressed = false;
    TEveryService user([&] {
        const std::optional<TRunProgress>& progress = f.window.Host().LastProgress();
        if (!pressed && progress && progress->RecordsDone == 3) {
            pressed = true;
            QTest::keyClick(f.window.Button1, Qt::Key_Space);
        }
    });
    QTest::keyClick(f.window.Button1, Qt::Key_Space);
    QVERIFY(pressed);
    QCOMPARE(driver.Seen.size(), 1u);
    QCOMPARE(driver.Seen[0].Title, QStringLiteral("Information"));
    QCOMPARE(driver.Seen[0].Icon, QMessageBox::Information);
    QCOMPARE(driver.Seen[0].Text, QStringLiteral("Stopped: 3 of 50 sequences written."));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QCOMPARE(f.window.Button1->text(), QStringLiteral("Start"));
    QVERIFY(f.window.SeedLabel()->isVisible());
    QCOMPARE(f.window.SeedLabel()->text(), QStringLiteral("seed %1").arg(seedAtStart));
    QVERIFY(f.window.SeedLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(f.window.SeedLabel()->focusPolicy(), Qt::ClickFocus);
    const QByteArray file = f.FileBytes(QStringLiteral("seq.txt"));
    QCOMPARE(file.size(), qsizetype(3 * (4 + 20000 + 4)));

    // As the manual tells: a right click on the seed, Copy seed, and the seed with the values in
    // the fields on the command line.
    QStringList menuItems;
    QTimer menuWatch;
    menuWatch.setInterval(10);
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        menuWatch.stop();
        for (QAction* item : menu->actions())
            menuItems << item->text();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().constFirst()).center());
    });
    menuWatch.start();
    QGuiApplication::clipboard()->clear();
    // Through the window, as the desktop hands a click over, so that the press opens the menu.
    QLabel* seedLabel = f.window.SeedLabel();
    QTest::mouseClick(f.window.windowHandle(), Qt::RightButton, {},
                      seedLabel->mapTo(&f.window, seedLabel->rect().center()));
    QTRY_COMPARE(menuItems, QStringList{"Copy seed"});
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString::number(seedAtStart));
    const QString seed = QGuiApplication::clipboard()->text();
    QProcess cli;
    cli.start(QStringLiteral(QUILEM_CLI_PATH), {"-q", "-o", f.PathOf(QStringLiteral("cli.txt")), "-s", seed, "-a", "40",
                                                "-c", "10", "-g", "10", "-t", "40", "-l", "20000", "-n", "3", "--rna"});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(f.FileBytes(QStringLiteral("cli.txt")), file);
}

// After a run, the user selects the seed in the status bar with the mouse and presses Ctrl+C,
// as the window hands keys over: to the control that has the focus.
void TestWindowRunHost::ctrlCCopiesTheSelectedSeed_data() {
    QTest::addColumn<bool>("wholeLabel");
    QTest::newRow("double_click_on_the_number") << false;
    QTest::newRow("drag_over_the_whole_label") << true;
}

void TestWindowRunHost::ctrlCCopiesTheSelectedSeed() {
    QFETCH(bool, wholeLabel);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("10"));
    const std::uint32_t seedAtStart = f.source.State();
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList{"End."});
    QLabel* seedLabel = f.window.SeedLabel();
    QVERIFY(seedLabel->isVisible());
    const QString text = QStringLiteral("seed %1").arg(seedAtStart);
    QCOMPARE(seedLabel->text(), text);
    // Where the label's text begins and how wide its parts are.
    const QRect contents = seedLabel->contentsRect();
    const QFontMetrics metrics(seedLabel->font());
    const int textLeft =
        QStyle::alignedRect(Qt::LeftToRight, seedLabel->alignment(), metrics.size(0, text), contents).left();
    const int middle = contents.center().y();
    const QPoint number(textLeft + metrics.horizontalAdvance(QStringLiteral("seed ")) +
                            metrics.horizontalAdvance(QString::number(seedAtStart)) / 2,
                        middle);
    QWindow* window = f.window.windowHandle();
    const auto at = [&](QPoint point) { return seedLabel->mapTo(&f.window, point); };
    QGuiApplication::clipboard()->clear();
    if (wholeLabel) {
        QTest::mousePress(window, Qt::LeftButton, {}, at(QPoint(textLeft, middle)));
        QTest::mouseMove(window, at(QPoint(contents.right(), middle)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(QPoint(contents.right(), middle)));
    } else {
        QTest::mouseDClick(window, Qt::LeftButton, {}, at(number));
    }
    QCOMPARE(seedLabel->selectedText(), wholeLabel ? text : QString::number(seedAtStart));
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), seedLabel->selectedText());
}

// The user empties a percent field while the run writes (select all, BackSpace): the run goes
// on to its end with the value that field gave before.
void TestWindowRunHost::backspaceInAPercentFieldDuringARunDoesNotStopIt() {
    TWindowFixture f;
    f.shell.SetMessageBoxes(nullptr);
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("3000"));
    f.window.Edit2->setText(QStringLiteral("4"));
    f.source.Seed(17);
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return)};
    bool emptied = false;
    TEveryService user([&] {
        if (!emptied && f.output.IsOpen()) {
            emptied = true;
            QTest::mouseClick(f.window.Edit_a, Qt::LeftButton);
            f.window.Edit_a->selectAll();
            QTest::keyClick(f.window.Edit_a, Qt::Key_Backspace);
        }
    });
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QVERIFY(emptied);
    QCOMPARE(f.window.Edit_a->text(), QString());
    QCOMPARE(driver.Seen.size(), 1u);
    QCOMPARE(driver.Seen[0].Text, QStringLiteral("End."));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")), RunOfTheEngine(17, 3000, 4));
}

// What the status bar shows while a run writes: the bar and "record k of N" from the records
// the run reported, and the time left once a record is done; nothing of it after the run.
void TestWindowRunHost::progressShowsTheRecordsDone() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.window.SetProgressInterval(std::chrono::milliseconds::zero());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("2000"));
    f.window.Edit2->setText(QStringLiteral("3"));
    QStringList seen;
    bool timeLeftSeen = false;
    TEveryService watch([&] {
        TRunProgressPanel* panel = f.window.ProgressPanel();
        if (!panel->isVisible())
            return;
        const QString shown = QStringLiteral("%1 %2/%3")
                                  .arg(panel->RecordLabel())
                                  .arg(panel->Bar()->value())
                                  .arg(panel->Bar()->maximum());
        if (seen.isEmpty() || seen.back() != shown)
            seen << shown;
        timeLeftSeen = timeLeftSeen || !panel->TimeLeftLabel().isEmpty();
    });
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(seen, QStringList({"record 1 of 3 0/3", "record 2 of 3 1/3", "record 3 of 3 2/3"}));
    QVERIFY(timeLeftSeen);
    QVERIFY(!f.window.ProgressPanel()->isVisible());
    QCOMPARE(f.boxes.Texts(), QStringList({"End."}));
}

void TestWindowRunHost::fieldsEditedDuringARunTakeEffectFromTheNextRecord() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    f.window.Edit1->setText(QStringLiteral("2000"));
    f.window.Edit2->setText(QStringLiteral("2"));
    bool edited = false;
    TEveryService user([&] {
        if (!edited && f.output.IsOpen()) {
            edited = true;
            for (TEditBox* edit : {f.window.Edit_a, f.window.Edit_c, f.window.Edit_g})
                edit->setText(QStringLiteral("0"));
            f.window.Edit_t->setText(QStringLiteral("100"));
        }
    });
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QVERIFY(edited);
    const QList<QByteArray> lines = f.FileBytes(QStringLiteral("seq.txt")).split('\n');
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines[1].count('a') > 0);                 // the first record, read at 25 each
    QCOMPARE(lines[4], QByteArray(2000, 't') + "\r"); // the second, read after the edit
}

// File > Save at the 1000th letter of record 2: the run goes on writing the old file, byte for
// byte as it would have, and the new name waits for the next run.
void TestWindowRunHost::saveInsideARecordChoosesTheFileOfTheNextRun() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("old.txt")));
    f.window.Edit1->setText(QStringLiteral("2000"));
    f.window.Edit2->setText(QStringLiteral("3"));
    TRandomSource expected;
    expected.Seed(5);
    const TPool pool = BuildPool({25, 25, 25, 25}, false, expected);
    BuildSequence(pool, 2000, expected, [] {});
    for (int draw = 0; draw < 100 + 1000; ++draw)
        expected.Draw(1);
    f.source.Seed(5);
    bool saved = false;
    TEveryService user([&] {
        if (!saved && f.output.IsOpen() && f.source.State() == expected.State()) {
            saved = true;
            f.ChooseOutputFile(f.PathOf(QStringLiteral("new.txt")));
        }
    });
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QVERIFY(saved);
    QCOMPARE(f.boxes.Texts(), QStringList({"End."}));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    QCOMPARE(f.FileBytes(QStringLiteral("old.txt")), RunOfTheEngine(5, 2000, 3));
    QVERIFY(!QFile::exists(f.PathOf(QStringLiteral("new.txt"))));
    QCOMPARE(f.output.Name(), f.PathOf(QStringLiteral("new.txt")).toStdString());
}

void TestWindowRunHost::serviceEventsIsThrottled() {
    TWindowFixture f;
    int handled = 0;
    auto post = [&] {
        QMetaObject::invokeMethod(
            &f.window, [&handled] { ++handled; }, Qt::QueuedConnection);
    };
    f.window.Host().SetServiceInterval(std::chrono::hours(1));
    post();
    f.window.Host().ServiceEvents(); // the first call hands over
    QCOMPARE(handled, 1);
    post();
    f.window.Host().ServiceEvents(); // within the interval: nothing
    QCOMPARE(handled, 1);
    f.window.Host().SetServiceInterval(std::chrono::nanoseconds::zero());
    f.window.Host().ServiceEvents();
    QCOMPARE(handled, 2);
}

QTEST_MAIN(TestWindowRunHost)
#include "window_run_host_test.moc"
