/*
 * Drives the save dialog as a user would and checks the name, folder and file type it keeps from
 * one showing to the next. Execute blocks in the dialog's own event loop, so each test first
 * queues its actions with WhenDialogShows and then calls Execute, which returns once those actions
 * have closed the dialog. Accepting a name changes the process's current folder, so every test
 * gets a fresh temporary folder and the starting one is restored afterwards.
 */
#include "shell/save_dialog.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Acts on the file dialog from inside its own event loop, as a user would once it is up.
void WhenDialogShows(std::function<void(QFileDialog&)> act) {
    // The zero timer fires once an event loop runs, which is normally the dialog's own, so this
    // must be called before Execute. It fires a single time, and does nothing if no file dialog is
    // up by then. The action is copied because this function has returned long before.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr)
            act(*dialog);
    });
}

QLineEdit& NameBox(QFileDialog& dialog) {
    // The name box has the focus when a save dialog opens.
    auto* edit = qobject_cast<QLineEdit*>(dialog.focusWidget());
    // There is no box to return a reference to, so the whole test program stops here.
    if (edit == nullptr)
        qFatal("The save dialog opened without the focus in its name box");
    return *edit;
}

void TypeAndPressEnter(QFileDialog& dialog, const QString& name) {
    QLineEdit& edit = NameBox(dialog);
    edit.setText(name);
    QTest::keyClick(&edit, Qt::Key_Return);
}

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Also takes the process out of the temporary folder before that folder is removed.
    void cleanup() { QDir::setCurrent(startFolder_); }

    void okTakesTheNameAsTypedAndMakesItsFolderCurrent();
    void existingFileIsTakenWithoutAQuestionOfItsOwn();
    void cancelKeepsTheNameAndTheNameBoxShowsIt();
    void withdrawnNameOpensWithAnEmptyNameBox();
    void fileType_data();
    void fileType();
    void testAnswersAreAppliedAsTheUsersAndOnlyOnce();

private:
    QString Path(const QString& relative) const { return folder_->filePath(relative); }

    QString startFolder_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QWidget> owner_;
};

void TestSaveDialog::initTestCase() {
    startFolder_ = QDir::currentPath();
    owner_ = std::make_unique<QWidget>();
}

// Replacing the pointer deletes the folder of the test before, so files left by one test cannot
// affect the next.
void TestSaveDialog::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir(folder_->path()).mkdir("sub"));
}

void TestSaveDialog::okTakesTheNameAsTypedAndMakesItsFolderCurrent() {
    TSaveDialog dialog(owner_.get());
    QCOMPARE(dialog.FileName(), QString());
    WhenDialogShows([&](QFileDialog& shown) { TypeAndPressEnter(shown, Path("sub/seq")); });
    QVERIFY(dialog.Execute());
    // No extension is added, even with "Text" selected: the Save command applies its own rule.
    QCOMPARE(dialog.FileName(), Path("sub/seq"));
    QCOMPARE(QDir::currentPath(), Path("sub"));
}

void TestSaveDialog::existingFileIsTakenWithoutAQuestionOfItsOwn() {
    QFile existing(Path("seq.txt"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    TSaveDialog dialog(owner_.get());
    bool asked = false;
    WhenDialogShows([&](QFileDialog& shown) {
        // A question of the dialog's own would run its loop inside the Enter below.
        QTimer::singleShot(0, [&asked, fileDialog = &shown] {
            // Closes the question and the dialog behind it, so that Execute returns false and the
            // test fails instead of waiting for an answer.
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                question->reject();
                fileDialog->reject();
            }
        });
        TypeAndPressEnter(shown, Path("seq.txt"));
    });
    QVERIFY(dialog.Execute());
    QVERIFY(!asked);
    QCOMPARE(dialog.FileName(), Path("seq.txt"));
}

void TestSaveDialog::cancelKeepsTheNameAndTheNameBoxShowsIt() {
    TSaveDialog dialog(owner_.get());
    // This first showing, ended with OK, sets the name that the cancelled one must keep.
    WhenDialogShows([&](QFileDialog& shown) { TypeAndPressEnter(shown, Path("seq.fa")); });
    QVERIFY(dialog.Execute());

    QString shownName;
    QString shownFolder;
    WhenDialogShows([&](QFileDialog& shown) {
        shownName = NameBox(shown).text();
        shownFolder = shown.directory().absolutePath();
        QTest::keyClick(&NameBox(shown), Qt::Key_Escape);
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(shownName, QStringLiteral("seq.fa"));
    // The full name comes back split: its folder as the dialog's directory, and the rest in the
    // name box.
    QCOMPARE(shownFolder, folder_->path());
    QCOMPARE(dialog.FileName(), Path("seq.fa"));
}

void TestSaveDialog::withdrawnNameOpensWithAnEmptyNameBox() {
    TSaveDialog dialog(owner_.get());
    WhenDialogShows([&](QFileDialog& shown) { TypeAndPressEnter(shown, Path("seq")); });
    QVERIFY(dialog.Execute());
    dialog.SetFileName(QString());

    // A starting value that differs from the expected empty text, so the check also proves that
    // the name box was read.
    QString shownName = QStringLiteral("not read");
    WhenDialogShows([&](QFileDialog& shown) {
        shownName = NameBox(shown).text();
        shown.reject();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(shownName, QString());
    QCOMPARE(dialog.FileName(), QString());
}

// Both rows select "All" in the first showing; only OK makes that choice last, so after Cancel the
// next showing starts with "Text" again.
void TestSaveDialog::fileType_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("keptType");

    QTest::newRow("ok_keeps_the_type_selected") << true << QStringLiteral("All (*)");
    QTest::newRow("cancel_keeps_the_type_of_the_last_ok") << false << QStringLiteral("Text (*.txt)");
}

void TestSaveDialog::fileType() {
    QFETCH(bool, ok);
    QFETCH(QString, keptType);

    TSaveDialog dialog(owner_.get());
    QStringList offered;
    QString firstSelected;
    WhenDialogShows([&](QFileDialog& shown) {
        offered = shown.nameFilters();
        firstSelected = shown.selectedNameFilter();
        shown.selectNameFilter(QStringLiteral("All (*)"));
        if (ok)
            TypeAndPressEnter(shown, Path("seq"));
        else
            shown.reject();
    });
    QCOMPARE(dialog.Execute(), ok);
    QCOMPARE(offered, QStringList({QStringLiteral("Text (*.txt)"), QStringLiteral("All (*)")}));
    QCOMPARE(firstSelected, QStringLiteral("Text (*.txt)"));

    QString nextSelected;
    WhenDialogShows([&](QFileDialog& shown) {
        nextSelected = shown.selectedNameFilter();
        shown.reject();
    });
    // Opened only to read the selected type; its result is Cancel in both rows.
    dialog.Execute();
    QCOMPARE(nextSelected, keptType);
}

void TestSaveDialog::testAnswersAreAppliedAsTheUsersAndOnlyOnce() {
    TSaveDialog dialog(owner_.get());
    bool shown = false;
    const auto noteShowing = [&](QFileDialog& showing) {
        shown = true;
        showing.reject();
    };

    dialog.SetNextFileName(Path("sub/seq"));
    // Should a dialog open in spite of the answer set above, this notes it and closes it.
    WhenDialogShows(noteShowing);
    QVERIFY(dialog.Execute());
    // Lets the pending timer fire now, when no dialog is up, so that it cannot act on a later one.
    QApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(dialog.FileName(), Path("sub/seq"));
    QCOMPARE(QDir::currentPath(), Path("sub"));

    // Moves away from "sub", so that a Cancel which wrongly changed the folder would show below.
    QDir::setCurrent(folder_->path());
    dialog.SetNextCancel();
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.FileName(), Path("sub/seq"));
    QCOMPARE(QDir::currentPath(), folder_->path());

    // Both answers are used up, so this Execute must open the real dialog, which noteShowing
    // rejects.
    WhenDialogShows(noteShowing);
    QVERIFY(!dialog.Execute());
    QVERIFY(shown);
}

QTEST_MAIN(TestSaveDialog)
#include "save_dialog_test.moc"
