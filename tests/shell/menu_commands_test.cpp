// File > Save, File > Exit and Help > Help through the real window's menu items, with the save
// dialog and the message boxes answered by the test; a few cases drive the real QMessageBox.
// The desktop's viewer is the test's, through QDesktopServices' URL handler.

#include "shell/menu_commands.h"

#include <iterator>

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "box_driver.h"
#include "every_service.h"
#include "shell/document_opener.h"
#include "shell/edit_box.h"
#include "shell/program_folder.h"
#include "window_fixture.h"

Q_DECLARE_METATYPE(TConfirmAnswer)

namespace {

const QByteArray kEarlierContent = "earlier content";

// Stands in for the desktop's opener, first on the PATH: a script that notes each document it
// is asked to open in a log and then does what the test tells it (by default, ends with 0).
class TFakeOpener {
public:
    TFakeOpener() { Behave(QStringLiteral("exit 0")); }

    QString Folder() const { return dir_.path(); }
    // The script's lines after the one that notes the document.
    void Behave(const QString& lines) {
        QFile script(dir_.filePath(QString::fromLatin1(kDocumentOpener)));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(LogPath()) + "'\n" + lines.toUtf8() +
                     "\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QList<QUrl> Opened() const {
        QFile log(LogPath());
        QList<QUrl> opened;
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    opened << QUrl::fromEncoded(line);
        return opened;
    }
    void Forget() {
        QFile::remove(LogPath());
        Behave(QStringLiteral("exit 0"));
    }

private:
    QString LogPath() const { return dir_.filePath(QStringLiteral("opened.log")); }

    QTemporaryDir dir_;
};

// The opener's process has ended and is gone.
bool OpenerEnded(const TWindowFixture& f) {
    return f.shell.findChildren<QProcess*>().isEmpty();
}

// Makes the entries under `root`, with the folders they lie in; a name ending in "/" is a
// folder, any other a file that holds kEarlierContent.
void MakeEntries(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        if (entry.endsWith('/')) {
            QVERIFY(QDir(root).mkpath(entry));
        } else {
            QVERIFY(QDir(root).mkpath(QFileInfo(entry).path()));
            QFile file(QDir(root).filePath(entry));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kEarlierContent);
        }
    }
}

// Every entry below `root`, as its path from there: a folder marked by "/", a file followed by
// a blank and its size.
QStringList Entries(const QString& root, const QString& prefix = QString()) {
    QStringList all;
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QFileInfo& info : QDir(root + "/" + prefix).entryInfoList(filter, QDir::Name)) {
        const QString name = prefix + info.fileName();
        if (info.isDir())
            all << name + "/" << Entries(root, name + "/");
        else
            all << name + " " + QString::number(info.size());
    }
    return all;
}

// One record of `length` letters: ">1", the letters, an empty line.
bool IsOneRecord(const QByteArray& file, int length) {
    static const QRegularExpression record(QStringLiteral("^>1\r\n[acgt]+\r\n\r\n$"));
    return file.size() == 4 + length + 4 && record.match(QString::fromLatin1(file)).hasMatch();
}

const QString kAskSeq = QStringLiteral("The file seq.txt already exists. Overwrite?");
const QString kAskFallback = QStringLiteral("The file .txt already exists. Overwrite?");
const QString kEnd = QStringLiteral("End.");
const QString kNotSelected = QStringLiteral("Writing file not selected!");
const QString kAccessDenied = QStringLiteral("File access denied.");

// File > Save, then Start. Names are relative to the test's folder, which is also the current
// folder; an entry ending in "/" is a folder; an empty chosen name answers the dialog with
// Cancel. `written` is the file that Start fills, if any; every other entry keeps its content.
struct TSaveCase {
    const char* about;
    QStringList entries;
    QString before;
    QString chosen;
    TConfirmAnswer answer;
    QString question;
    QString after;
    QString bound;
    QString startSays;
    QString written;
};

const TSaveCase kSaveCases[] = {
    {"new_name_gets_txt_without_a_question", {}, "", "seq", caYes, "", "seq", "seq.txt", kEnd, "seq.txt"},
    {"existing_output_yes_keeps_the_choice", {"seq.txt"}, "", "seq", caYes, kAskSeq, "seq", "seq.txt", kEnd, "seq.txt"},
    {"existing_output_box_closed_keeps_the_choice",
     {"seq.txt"},
     "",
     "seq",
     caClosed,
     kAskSeq,
     "seq",
     "seq.txt",
     kEnd,
     "seq.txt"},
    {"existing_output_no_withdraws_the_choice", {"seq.txt"}, "", "seq", caNo, kAskSeq, "", "seq.txt", kNotSelected, ""},
    {"picking_the_existing_txt_asks_once",
     {"seq.txt"},
     "",
     "seq.txt",
     caYes,
     kAskSeq,
     "seq.txt",
     "seq.txt",
     kEnd,
     "seq.txt"},
    {"existing_file_of_other_extension_is_left_alone",
     {"seq.fa"},
     "",
     "seq.fa",
     caNo,
     "",
     "seq.fa",
     "seq.txt",
     kEnd,
     "seq.txt"},
    {"upper_case_name_is_another_file_here",
     {"seq.TXT"},
     "",
     "seq.TXT",
     caNo,
     "",
     "seq.TXT",
     "seq.txt",
     kEnd,
     "seq.txt"},
    {"existing_folder_as_output_asks_nothing_and_start_fails",
     {"seq.txt/"},
     "",
     "seq",
     caNo,
     "",
     "seq",
     "seq.txt",
     kAccessDenied,
     ""},
    {"dot_in_a_folder_name_is_no_extension",
     {"run.1/"},
     "",
     "run.1/seq",
     caNo,
     "",
     "run.1/seq",
     "run.1/seq.txt",
     kEnd,
     "run.1/seq.txt"},
    {"new_choice_replaces_the_earlier_one", {}, "old", "new.fa", caNo, "", "new.fa", "new.txt", kEnd, "new.txt"},
    {"cancel_on_first_use_binds_the_fallback_name", {}, "", "", caYes, "", "", ".txt", kNotSelected, ""},
    {"cancel_on_first_use_asks_about_an_existing_fallback",
     {".txt"},
     "",
     "",
     caYes,
     kAskFallback,
     "",
     ".txt",
     kNotSelected,
     ""},
    {"cancel_on_first_use_ignores_a_fallback_folder", {".txt/"}, "", "", caYes, "", "", ".txt", kNotSelected, ""},
    {"cancel_keeps_the_earlier_choice", {}, "seq", "", caNo, "", "seq", "seq.txt", kEnd, "seq.txt"},
};

} // namespace

class TestMenuCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { qputenv("PATH", path_); }
    void init() { opener_.Forget(); }
    void cleanup() { SetProgramFolder(QString()); }

    void saveThenStart_data();
    void saveThenStart();
    void overwriteQuestionWithTheRealBox_data();
    void overwriteQuestionWithTheRealBox();
    void cancelAfterARunAsksAgain_data();
    void cancelAfterARunAsksAgain();
    void saveDuringARun_data();
    void saveDuringARun();
    void exit_data();
    void exit();
    void exitWithTheRealBoxes();
    void help_data();
    void help();
    void helpIsLookedForInTheFolderChosenBySave();
    void helpBesideTheProgramAfterASaveIntoAnotherFolder();
    void helpWithoutALauncherSaysWhereTheManualIs();
    void helpWhenTheOpenerFailsSaysWhereTheManualIs_data();
    void helpWhenTheOpenerFailsSaysWhereTheManualIs();
    void helpOpenerHasNoTerminalAndNothingToRead_data();
    void helpOpenerHasNoTerminalAndNothingToRead();

private:
    TFakeOpener opener_;
    const QByteArray path_ = qgetenv("PATH");
};

void TestMenuCommands::initTestCase() {
    qputenv("PATH", QFile::encodeName(opener_.Folder()) + ":" + path_);
}

void TestMenuCommands::saveThenStart_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kSaveCases)); ++row)
        QTest::newRow(kSaveCases[row].about) << row;
}

void TestMenuCommands::saveThenStart() {
    QFETCH(int, row);
    const TSaveCase& c = kSaveCases[row];
    TWindowFixture f;
    QVERIFY(QDir::setCurrent(f.dir.path()));
    const auto inFolder = [&f](const QString& name) { return name.isEmpty() ? name : f.PathOf(name); };
    MakeEntries(f.dir.path(), c.entries);
    const QStringList entriesBefore = Entries(f.dir.path());
    f.window.ApriFileScrittura->SetFileName(inFolder(c.before));
    if (c.chosen.isEmpty())
        f.window.ApriFileScrittura->SetNextCancel();
    else
        f.window.ApriFileScrittura->SetNextFileName(inFolder(c.chosen));
    f.boxes.Answers = {c.answer};

    f.window.Save1->trigger();

    QCOMPARE(f.boxes.Texts(), c.question.isEmpty() ? QStringList() : QStringList{c.question});
    if (!c.question.isEmpty()) {
        QCOMPARE(f.boxes.Shown[0].Kind, bkConfirmation);
        QCOMPARE(f.boxes.Shown[0].Title, QStringLiteral("Confirm"));
    }
    QCOMPARE(f.window.OutputFileName(), inFolder(c.after));
    // The fallback name stays relative: it is looked up in whatever folder is current.
    QCOMPARE(QFile::decodeName(f.output.Name().c_str()), c.bound == ".txt" ? c.bound : inFolder(c.bound));
    QVERIFY(!f.output.IsOpen());
    // Choosing a file never creates, empties or changes one.
    QCOMPARE(Entries(f.dir.path()), entriesBefore);

    f.boxes.Shown.clear();
    f.window.Edit1->setText(QStringLiteral("10"));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList{c.startSays});
    for (const QString& entry : entriesBefore) {
        const QString name = entry.left(entry.lastIndexOf(u' '));
        if (!entry.endsWith('/') && name != c.written)
            QCOMPARE(f.FileBytes(name), kEarlierContent);
    }
    if (!c.written.isEmpty())
        QVERIFY(IsOneRecord(f.FileBytes(c.written), 10));
}

void TestMenuCommands::overwriteQuestionWithTheRealBox_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("after");
    QTest::newRow("enter_is_yes_and_keeps_the_choice") << 0 << QStringLiteral("seq");
    QTest::newRow("escape_is_no_and_withdraws_it") << 1 << QString();
    QTest::newRow("title_bar_close_keeps_the_choice") << 2 << QStringLiteral("seq");
}

void TestMenuCommands::overwriteQuestionWithTheRealBox() {
    QFETCH(int, how);
    QFETCH(QString, after);
    TWindowFixture f;
    f.shell.SetMessageBoxes(nullptr);
    QVERIFY(f.ShowActive());
    MakeEntries(f.dir.path(), {"seq.txt"});
    TBoxDriver driver;
    const TBoxDriver::TAction actions[] = {TBoxDriver::Key(Qt::Key_Return), TBoxDriver::Key(Qt::Key_Escape),
                                           TBoxDriver::CloseByTitleBar()};
    driver.Script = {actions[how]};

    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq")));

    QCOMPARE(driver.Seen.size(), 1u);
    QCOMPARE(driver.Seen[0].Title, QStringLiteral("Confirm"));
    QCOMPARE(driver.Seen[0].Text, kAskSeq);
    QCOMPARE(driver.Seen[0].Icon, QMessageBox::Question);
    QCOMPARE(driver.Seen[0].Buttons, QStringList({"&Yes", "&No"}));
    QCOMPARE(f.window.OutputFileName(), after.isEmpty() ? after : f.PathOf(after));
    QCOMPARE(f.output.Name(), f.PathOf(QStringLiteral("seq.txt")).toStdString());
}

void TestMenuCommands::cancelAfterARunAsksAgain_data() {
    QTest::addColumn<TConfirmAnswer>("answer");
    QTest::addColumn<QString>("nextStartSays");
    QTest::newRow("yes_keeps_the_choice") << caYes << kEnd;
    QTest::newRow("no_withdraws_it") << caNo << kNotSelected;
}

void TestMenuCommands::cancelAfterARunAsksAgain() {
    QFETCH(TConfirmAnswer, answer);
    QFETCH(QString, nextStartSays);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq")));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList{kEnd});

    f.window.ApriFileScrittura->SetNextCancel();
    f.boxes.Answers = {answer};
    f.window.Save1->trigger();
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);

    QCOMPARE(f.boxes.Texts(), QStringList({kEnd, kAskSeq, nextStartSays}));
}

// File > Save while a run writes "first.txt", inside its first record: the run writes its
// file to its end whatever is chosen, the choice is for the next run, and nothing done in the
// dialog leaves the next run without a file. `existing` files hold kEarlierContent before.
struct TSaveDuringARunCase {
    const char* Name;
    QStringList existing;
    QString chosen; // empty: Cancel
    TConfirmAnswer answer;
    QStringList boxes;
    QString nextStartWrites;
};

const TSaveDuringARunCase kSaveDuringARunCases[] = {
    {"cancel_changes_nothing", {}, "", caNo, {kEnd}, "first.txt"},
    {"another_file_is_for_the_next_run", {}, "second", caYes, {kEnd}, "second.txt"},
    {"same_file_asks_nothing_and_stays_chosen", {}, "first", caYes, {kEnd}, "first.txt"},
    {"same_file_is_never_unchosen_under_the_run", {}, "first.fa", caNo, {kEnd}, "first.txt"},
    {"another_existing_file_with_yes_is_for_the_next_run",
     {"second.txt"},
     "second",
     caYes,
     {"The file second.txt already exists. Overwrite?", kEnd},
     "second.txt"},
    {"another_existing_file_with_no_keeps_the_runs_file",
     {"second.txt"},
     "second",
     caNo,
     {"The file second.txt already exists. Overwrite?", kEnd},
     "first.txt"},
};

void TestMenuCommands::saveDuringARun_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kSaveDuringARunCases)); ++row)
        QTest::newRow(kSaveDuringARunCases[row].Name) << row;
}

void TestMenuCommands::saveDuringARun() {
    QFETCH(int, row);
    const TSaveDuringARunCase& c = kSaveDuringARunCases[row];
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    MakeEntries(f.dir.path(), c.existing);
    f.ChooseOutputFile(f.PathOf(QStringLiteral("first")));
    f.window.Edit1->setText(QStringLiteral("3000"));
    f.window.Edit2->setText(QStringLiteral("3"));
    f.boxes.Answers = {c.answer};
    bool saved = false;
    {
        TEveryService user([&] {
            if (!saved && f.output.IsOpen()) {
                saved = true;
                if (c.chosen.isEmpty())
                    f.window.ApriFileScrittura->SetNextCancel();
                else
                    f.window.ApriFileScrittura->SetNextFileName(f.PathOf(c.chosen));
                f.window.Save1->trigger();
            }
        });
        QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    }

    QVERIFY(saved);
    QCOMPARE(f.boxes.Texts(), c.boxes);
    QVERIFY(!f.output.IsOpen());
    const qsizetype threeRecords = 3 * (4 + 3000 + 4);
    QCOMPARE(f.FileBytes(QStringLiteral("first.txt")).size(), threeRecords);
    if (c.existing.isEmpty())
        QVERIFY(!QFile::exists(f.PathOf(QStringLiteral("second.txt"))));
    else
        QCOMPARE(f.FileBytes(QStringLiteral("second.txt")), kEarlierContent);

    f.boxes.Shown.clear();
    f.window.Edit2->setText(QStringLiteral("1"));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList{kEnd});
    QVERIFY(IsOneRecord(f.FileBytes(c.nextStartWrites), 3000));
    if (c.nextStartWrites != QStringLiteral("second.txt") && !c.existing.isEmpty())
        QCOMPARE(f.FileBytes(QStringLiteral("second.txt")), kEarlierContent);
}

void TestMenuCommands::exit_data() {
    QTest::addColumn<TConfirmAnswer>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("ends");

    const QString question = QStringLiteral("You are closing the program. Are you sure?");
    QTest::newRow("yes_says_goodbye_then_ends") << caYes << QStringList{question, "Closing application"} << true;
    QTest::newRow("no_changes_nothing") << caNo << QStringList{question} << false;
    QTest::newRow("box_closed_changes_nothing") << caClosed << QStringList{question} << false;
}

void TestMenuCommands::exit() {
    QFETCH(TConfirmAnswer, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, ends);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.boxes.Answers = {answer};
    // An event that is waiting when the goodbye is dismissed: Exit lets it run before it closes.
    bool exiting = false;
    bool handledWhileExiting = false;
    f.boxes.OnShow = [&](const TShownBox& box) {
        if (box.Kind == bkInformation)
            QTimer::singleShot(0, &f.window, [&] { handledWhileExiting = exiting; });
    };

    exiting = true;
    f.window.Exit1->trigger();
    exiting = false;

    QCOMPARE(f.boxes.Texts(), texts);
    QCOMPARE(f.boxes.Shown.front().Kind, bkConfirmation);
    QCOMPARE(f.boxes.Shown.back().Kind, ends ? bkInformation : bkConfirmation);
    QCOMPARE(handledWhileExiting, ends);
    // Closing only asks for the end, which the next turn of the loop takes.
    QVERIFY(!f.shell.EndRequested());
    f.shell.ServiceEvents();
    QCOMPARE(f.shell.EndRequested(), ends);
}

void TestMenuCommands::exitWithTheRealBoxes() {
    TWindowFixture f;
    f.shell.SetMessageBoxes(nullptr);
    QVERIFY(f.ShowActive());
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return), TBoxDriver::Key(Qt::Key_Return)};
    f.window.Exit1->trigger();
    QCOMPARE(driver.Seen.size(), 2u);
    QCOMPARE(driver.Seen[0].Icon, QMessageBox::Question);
    QCOMPARE(driver.Seen[1].Title, QStringLiteral("Information"));
    QCOMPARE(driver.Seen[1].Text, QStringLiteral("Closing application"));
    QCOMPARE(driver.Seen[1].Icon, QMessageBox::Information);
    f.shell.ServiceEvents();
    QVERIFY(f.shell.EndRequested());
}

// Help > Help with the current folder "cwd" and the executable's folder standing in from
// `program`; `opened` is the one document handed to the desktop, empty for none.
void TestMenuCommands::help_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("opened");

    const QString chm = QStringLiteral("VODIDI_ravu.chm");
    const QString installed = QStringLiteral("usr/share/doc/quilem/manual.html");
    const QString built = QStringLiteral("build/docs/manual.html");
    QTest::newRow("nothing_anywhere_opens_nothing")
        << QStringList{"usr/bin/"} << QStringLiteral("usr/bin") << QString();
    QTest::newRow("help_file_in_the_current_folder_comes_first")
        << QStringList{"cwd/" + chm, "usr/bin/" + chm, installed} << QStringLiteral("usr/bin")
        << QStringLiteral("cwd/") + chm;
    QTest::newRow("help_file_beside_the_program_comes_before_the_manual")
        << QStringList{"usr/bin/" + chm, installed} << QStringLiteral("usr/bin") << QStringLiteral("usr/bin/") + chm;
    QTest::newRow("installed_manual_alone")
        << QStringList{"usr/bin/", installed} << QStringLiteral("usr/bin") << installed;
    QTest::newRow("manual_of_the_build_tree_alone")
        << QStringList{"build/shell/", built} << QStringLiteral("build/shell") << built;
    QTest::newRow("folders_of_those_names_open_nothing")
        << QStringList{"cwd/" + chm + "/", "usr/bin/" + chm + "/", installed + "/"} << QStringLiteral("usr/bin")
        << QString();
    QTest::newRow("name_differing_in_case_opens_nothing")
        << QStringList{"cwd/vodidi_ravu.chm", "usr/bin/VODIDI_RAVU.CHM", "usr/share/doc/quilem/Manual.html"}
        << QStringLiteral("usr/bin") << QString();
}

void TestMenuCommands::help() {
    QFETCH(QStringList, entries);
    QFETCH(QString, program);
    QFETCH(QString, opened);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    MakeEntries(f.dir.path(), QStringList{"cwd/"} + entries);
    QVERIFY(QDir::setCurrent(f.PathOf(QStringLiteral("cwd"))));
    SetProgramFolder(f.PathOf(program));

    f.window.Help2->trigger();

    if (opened.isEmpty()) {
        QVERIFY(OpenerEnded(f));
    } else {
        QTRY_COMPARE(opener_.Opened(), QList<QUrl>{QUrl::fromLocalFile(f.PathOf(opened))});
        QTRY_VERIFY(OpenerEnded(f));
        qInfo() << "Help > Help opened" << opener_.Opened().constFirst().toString();
    }
    QCOMPARE(opener_.Opened().isEmpty(), opened.isEmpty());
    QVERIFY(f.boxes.Shown.empty());
    QVERIFY(f.window.isVisible());
    QCOMPARE(QApplication::activeWindow(), &f.window);
}

void TestMenuCommands::helpIsLookedForInTheFolderChosenBySave() {
    TWindowFixture f;
    QVERIFY(QDir::setCurrent(f.dir.path()));
    MakeEntries(f.dir.path(), {"my docs/caf\u00e9/", "my docs/caf\u00e9/VODIDI_ravu.chm", "VODIDI_ravu.chm"});
    SetProgramFolder(f.dir.path());
    const QString chosenFolder = f.PathOf(QStringLiteral("my docs/caf\u00e9"));
    f.ChooseOutputFile(chosenFolder + "/seq");

    f.window.Help2->trigger();

    QTRY_COMPARE(opener_.Opened(), QList<QUrl>{QUrl::fromLocalFile(chosenFolder + "/VODIDI_ravu.chm")});
    QCOMPARE(opener_.Opened().constFirst().toLocalFile(), chosenFolder + "/VODIDI_ravu.chm");
}

// Started from its own folder, where the help file lies: a Save into another folder moves the
// current folder away from it, and Help still finds it beside the executable.
void TestMenuCommands::helpBesideTheProgramAfterASaveIntoAnotherFolder() {
    TWindowFixture f;
    MakeEntries(f.dir.path(), {"my programs/bin/", "my programs/bin/VODIDI_ravu.chm", "caf\u00e9 runs/"});
    const QString programFolder = f.PathOf(QStringLiteral("my programs/bin"));
    SetProgramFolder(programFolder);
    QVERIFY(QDir::setCurrent(programFolder));
    f.ChooseOutputFile(f.PathOf(QStringLiteral("caf\u00e9 runs/seq")));
    QCOMPARE(QDir::currentPath(), f.PathOf(QStringLiteral("caf\u00e9 runs")));

    f.window.Help2->trigger();

    QTRY_COMPARE(opener_.Opened(), QList<QUrl>{QUrl::fromLocalFile(programFolder + "/VODIDI_ravu.chm")});
    QCOMPARE(opener_.Opened().constFirst().toLocalFile(), programFolder + "/VODIDI_ravu.chm");
    qInfo() << "Help > Help opened" << opener_.Opened().constFirst().toString();
}

// A desktop without a launcher for documents (no xdg-open on the path): one box says where the
// manual is, and the window goes on.
void TestMenuCommands::helpWithoutALauncherSaysWhereTheManualIs() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    const QString installed = QStringLiteral("usr/share/doc/quilem/manual.html");
    MakeEntries(f.dir.path(), {"cwd/", "usr/bin/", "empty path/", installed});
    QVERIFY(QDir::setCurrent(f.PathOf(QStringLiteral("cwd"))));
    SetProgramFolder(f.PathOf(QStringLiteral("usr/bin")));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(f.PathOf(QStringLiteral("empty path"))));

    f.window.Help2->trigger();

    qputenv("PATH", path);
    QTRY_COMPARE(f.boxes.Texts(),
                 QStringList{QStringLiteral("The desktop has no program to open the help with. It is here:\n") +
                             f.PathOf(installed)});
    QCOMPARE(f.boxes.Shown.front().Kind, bkInformation);
    QVERIFY(f.window.isVisible());
}

// An opener that is there but fails: xdg-open without a browser ends with status 3 and says why
// on stderr alone. The box comes once the opener has ended, while the window goes on.
void TestMenuCommands::helpWhenTheOpenerFailsSaysWhereTheManualIs_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("says");
    const QString couldNot = QStringLiteral("The desktop could not open the help.");
    QTest::newRow("no_viewer_for_the_kind_of_file")
        << QStringLiteral("echo 'xdg-open: no method available for opening' >&2; exit 3") << couldNot;
    QTest::newRow("file_not_found_status_2") << QStringLiteral("exit 2") << couldNot;
    QTest::newRow("opener_killed_by_a_signal") << QStringLiteral("kill -KILL $$") << couldNot;
}

void TestMenuCommands::helpWhenTheOpenerFailsSaysWhereTheManualIs() {
    QFETCH(QString, behaviour);
    QFETCH(QString, says);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    const QString installed = QStringLiteral("usr/share/doc/quilem/manual.html");
    MakeEntries(f.dir.path(), {"cwd/", "usr/bin/", installed});
    QVERIFY(QDir::setCurrent(f.PathOf(QStringLiteral("cwd"))));
    SetProgramFolder(f.PathOf(QStringLiteral("usr/bin")));
    opener_.Behave(behaviour);

    f.window.Help2->trigger();

    // Help > Help has handed back before the opener has ended.
    QVERIFY(f.boxes.Shown.empty());
    QTRY_COMPARE(f.boxes.Texts(), QStringList{says + QStringLiteral(" It is here:\n") + f.PathOf(installed)});
    QCOMPARE(f.boxes.Shown.front().Kind, bkInformation);
    QCOMPARE(opener_.Opened(), QList<QUrl>{QUrl::fromLocalFile(f.PathOf(installed))});
    QTRY_VERIFY(OpenerEnded(f));
}

// The opener runs in a session of its own with nothing to read: a browser that needs a
// terminal (lynx as the only www-browser) ends, or is ended once it draws its screen, and the
// box says where the manual is; an opener that only writes plain words is no such browser.
// `says` is empty where no box is to come.
void TestMenuCommands::helpOpenerHasNoTerminalAndNothingToRead_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("says");
    const QString needsTerminal = QStringLiteral("The desktop's program for the help needs a terminal.");
    QTest::newRow("own_session_and_nothing_to_read_opens")
        << QStringLiteral("[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] || exit 5\n"
                          "if read -r line; then exit 6; fi\nexit 0")
        << QString();
    QTest::newRow("terminal_browser_ends_at_the_end_of_its_input")
        << QStringLiteral("printf '\\033[?1049h\\033[1;24rGetting file'\nread -r key\nexit 0") << needsTerminal;
    QTest::newRow("terminal_browser_that_waits_on_is_ended")
        << QStringLiteral("printf '\\033[?1049h'\nexec sleep 30") << needsTerminal;
    QTest::newRow("plain_words_on_the_output_are_no_terminal")
        << QStringLiteral("echo 'Opening in existing browser session.'\nexit 0") << QString();
}

void TestMenuCommands::helpOpenerHasNoTerminalAndNothingToRead() {
    QFETCH(QString, behaviour);
    QFETCH(QString, says);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    const QString installed = QStringLiteral("usr/share/doc/quilem/manual.html");
    MakeEntries(f.dir.path(), {"cwd/", "usr/bin/", installed});
    QVERIFY(QDir::setCurrent(f.PathOf(QStringLiteral("cwd"))));
    SetProgramFolder(f.PathOf(QStringLiteral("usr/bin")));
    opener_.Behave(behaviour);

    f.window.Help2->trigger();

    QTRY_VERIFY(OpenerEnded(f));
    QCOMPARE(opener_.Opened(), QList<QUrl>{QUrl::fromLocalFile(f.PathOf(installed))});
    if (says.isEmpty()) {
        // A box would come from the event loop right after the opener's end.
        QTest::qWait(50);
        QCOMPARE(f.boxes.Texts(), QStringList());
    } else {
        QTRY_COMPARE(f.boxes.Texts(), QStringList{says + QStringLiteral(" It is here:\n") + f.PathOf(installed)});
        QCOMPARE(f.boxes.Shown.front().Kind, bkInformation);
    }
    QVERIFY(f.window.isVisible());
}

QTEST_MAIN(TestMenuCommands)
#include "menu_commands_test.moc"
