#include "shell/menu_commands.h"

#include <iterator>
#include <memory>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "engine/output_file.h"
#include "shell/save_dialog.h"

Q_DECLARE_METATYPE(TConfirmAnswer)

namespace {

// Answers every question with the same answer and notes what the command asked and did.
class TRecordingHost : public TCommandHost {
public:
    TConfirmAnswer answer = caYes;
    QWidget* window = nullptr;
    QStringList calls;

    TConfirmAnswer ConfirmationBox(const std::string& text) override {
        calls << QStringLiteral("confirm: ") + QString::fromStdString(text);
        return answer;
    }
    void InformationBox(const std::string& text) override {
        calls << QStringLiteral("information: ") + QString::fromStdString(text);
    }
    void ServiceEvents() override {
        calls << (window != nullptr && window->isVisible() ? QStringLiteral("events, window open")
                                                           : QStringLiteral("events, window closed"));
    }
};

// Stands in for the desktop's viewer: notes each file it is asked to open.
class TViewer : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

// Makes the entries under `root`; a name ending in "/" is a folder.
void MakeEntries(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        if (entry.endsWith('/')) {
            QVERIFY(QDir(root).mkpath(entry));
        } else {
            QFile file(QDir(root).filePath(entry));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier content");
        }
    }
}

QStringList Entries(const QString& root) {
    QStringList all;
    for (const QFileInfo& info : QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        all << info.fileName() + (info.isDir() ? "/" : "") + QString::number(info.size());
    return all;
}

} // namespace

class TMenuCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init();
    void cleanup() { QDir::setCurrent(startFolder_); }

    void save_data();
    void save();
    void exit_data();
    void exit();
    void help_data();
    void help();
    void helpIsLookedForInTheFolderChosenBySave();

private:
    QString InFolder(const QString& name) const { return name.startsWith('/') ? folder_->path() + name : name; }

    QString startFolder_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QWidget> window_;
    TViewer viewer_;
};

void TMenuCommandsTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    startFolder_ = QDir::currentPath();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer_, "Open");
}

void TMenuCommandsTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QDir::setCurrent(folder_->path());
    window_ = std::make_unique<QWidget>();
    window_->show();
    viewer_.opened.clear();
}

namespace {

// A name beginning with "/" is taken inside the test's folder, which is also the current folder;
// an entry ending in "/" is a folder; an empty chosen name answers the dialog with Cancel.
struct TSaveCase {
    const char* about;
    QStringList entries;
    QString before;
    QString chosen;
    TConfirmAnswer answer;
    QString question;
    QString after;
    QString bound;
};

const QString kAskSeq = QStringLiteral("The file seq.txt already exists. Overwrite?");
const QString kAskFallback = QStringLiteral("The file .txt already exists. Overwrite?");

const TSaveCase kSaveCases[] = {
    {"new_name_gets_txt_without_a_question", {}, "", "/seq", caYes, "", "/seq", "/seq.txt"},
    {"existing_output_yes_keeps_the_choice", {"seq.txt"}, "", "/seq", caYes, kAskSeq, "/seq", "/seq.txt"},
    {"existing_output_box_closed_keeps_the_choice", {"seq.txt"}, "", "/seq", caClosed, kAskSeq, "/seq", "/seq.txt"},
    {"existing_output_no_withdraws_the_choice", {"seq.txt"}, "", "/seq", caNo, kAskSeq, "", "/seq.txt"},
    {"picking_the_existing_txt_asks_once", {"seq.txt"}, "", "/seq.txt", caYes, kAskSeq, "/seq.txt", "/seq.txt"},
    {"existing_file_of_other_extension_is_left_alone", {"seq.fa"}, "", "/seq.fa", caNo, "", "/seq.fa", "/seq.txt"},
    {"upper_case_name_is_another_file_here", {"seq.TXT"}, "", "/seq.TXT", caNo, "", "/seq.TXT", "/seq.txt"},
    {"existing_folder_as_output_asks_nothing", {"seq.txt/"}, "", "/seq", caNo, "", "/seq", "/seq.txt"},
    {"dot_in_a_folder_name_is_no_extension", {"run.1/"}, "", "/run.1/seq", caNo, "", "/run.1/seq", "/run.1/seq.txt"},
    {"new_choice_replaces_the_earlier_one", {}, "/old", "/new.fa", caNo, "", "/new.fa", "/new.txt"},
    {"cancel_on_first_use_binds_the_fallback_name", {}, "", "", caYes, "", "", ".txt"},
    {"cancel_on_first_use_asks_about_existing_fallback", {".txt"}, "", "", caYes, kAskFallback, "", ".txt"},
    {"cancel_on_first_use_ignores_a_fallback_folder", {".txt/"}, "", "", caYes, "", "", ".txt"},
    {"cancel_after_a_run_asks_again_and_yes_keeps", {"seq.txt"}, "/seq", "", caYes, kAskSeq, "/seq", "/seq.txt"},
    {"cancel_after_a_run_asks_again_and_no_withdraws", {"seq.txt"}, "/seq", "", caNo, kAskSeq, "", "/seq.txt"},
    {"cancel_before_any_run_asks_nothing", {}, "/seq", "", caNo, "", "/seq", "/seq.txt"},
};

} // namespace

void TMenuCommandsTest::save_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kSaveCases)); ++row)
        QTest::newRow(kSaveCases[row].about) << row;
}

void TMenuCommandsTest::save() {
    QFETCH(int, row);
    const TSaveCase& c = kSaveCases[row];

    MakeEntries(folder_->path(), c.entries);
    const QStringList entriesBefore = Entries(folder_->path());
    TSaveDialog dialog(window_.get());
    dialog.SetFileName(InFolder(c.before));
    if (c.chosen.isEmpty())
        dialog.SetNextCancel();
    else
        dialog.SetNextFileName(InFolder(c.chosen));
    TOutputFile output;
    TRecordingHost host;
    host.answer = c.answer;

    SaveCommand(dialog, output, host);

    QCOMPARE(host.calls, c.question.isEmpty() ? QStringList() : QStringList{"confirm: " + c.question});
    QCOMPARE(dialog.FileName(), InFolder(c.after));
    QCOMPARE(QString::fromStdString(output.Name()), InFolder(c.bound));
    QVERIFY(!output.IsOpen());
    // Choosing a file never creates, empties or changes one.
    QCOMPARE(Entries(folder_->path()), entriesBefore);
}

void TMenuCommandsTest::exit_data() {
    QTest::addColumn<TConfirmAnswer>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("closes");

    const QString question = QStringLiteral("confirm: You are closing the program. Are you sure?");
    QTest::newRow("yes_says_goodbye_lets_events_run_then_closes")
        << caYes << QStringList{question, "information: Closing application", "events, window open"} << true;
    QTest::newRow("no_changes_nothing") << caNo << QStringList{question} << false;
    QTest::newRow("box_closed_changes_nothing") << caClosed << QStringList{question} << false;
}

void TMenuCommandsTest::exit() {
    QFETCH(TConfirmAnswer, answer);
    QFETCH(QStringList, calls);
    QFETCH(bool, closes);

    TRecordingHost host;
    host.answer = answer;
    host.window = window_.get();

    ExitCommand(*window_, host);

    QCOMPARE(host.calls, calls);
    QCOMPARE(window_->isVisible(), !closes);
}

void TMenuCommandsTest::help_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("opens");

    QTest::newRow("no_help_file_does_nothing") << QStringList{} << false;
    QTest::newRow("help_file_is_opened") << QStringList{"VODIDI_ravu.chm"} << true;
    QTest::newRow("folder_of_that_name_does_nothing") << QStringList{"VODIDI_ravu.chm/"} << false;
    QTest::newRow("name_differing_in_case_does_nothing") << QStringList{"vodidi_ravu.chm"} << false;
}

void TMenuCommandsTest::help() {
    QFETCH(QStringList, entries);
    QFETCH(bool, opens);

    MakeEntries(folder_->path(), entries);
    HelpCommand();

    const QList<QUrl> expected{QUrl::fromLocalFile(folder_->filePath("VODIDI_ravu.chm"))};
    QCOMPARE(viewer_.opened, opens ? expected : QList<QUrl>());
    QVERIFY(window_->isVisible());
}

void TMenuCommandsTest::helpIsLookedForInTheFolderChosenBySave() {
    MakeEntries(folder_->path(), {"my docs/caf\u00e9/", "my docs/caf\u00e9/VODIDI_ravu.chm", "VODIDI_ravu.chm"});
    const QString chosenFolder = folder_->filePath(QStringLiteral("my docs/caf\u00e9"));
    TSaveDialog dialog(window_.get());
    dialog.SetNextFileName(chosenFolder + "/seq");
    TOutputFile output;
    TRecordingHost host;
    SaveCommand(dialog, output, host);

    HelpCommand();

    QCOMPARE(viewer_.opened, QList<QUrl>{QUrl::fromLocalFile(chosenFolder + "/VODIDI_ravu.chm")});
    QCOMPARE(viewer_.opened.constFirst().toLocalFile(), chosenFolder + "/VODIDI_ravu.chm");
}

QTEST_MAIN(TMenuCommandsTest)
#include "menu_commands_test.moc"
