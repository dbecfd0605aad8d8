// The real boxes, driven as a user drives them: keys and the title bar's close button.

#include "shell/message_boxes.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "box_driver.h"
#include "fields/errors.h"
#include "shell/application_shell.h"

// These tests open message boxes through TApplicationShell, or in one case through TQtMessageBoxes
// directly, while a TBoxDriver plays the user. The calls that open a box block until it closes, so
// the driver's Script has to be filled beforehand and its Seen records are read afterwards. Slots
// ending in _data supply the rows for the slot of the same name without that ending. The later
// tests cover what a requested program end does to boxes, and how a failure is reported while
// another box is open.
class TestMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void confirmationAnswers_data();
    void confirmationAnswers();
    void confirmationLooks();
    void boxesWithOkCloseEveryWay_data();
    void boxesWithOkCloseEveryWay();
    void buttonsCentredAndTitleShown_data();
    void buttonsCentredAndTitleShown();
    void errorBoxOfAFailure();
    void boxOpenedAfterTheEndClosesByItself();
    void boxOpenWhenTheEndIsTakenCloses();
    void errorBoxStaysOpenAfterTheEnd();
    void failureInsideAnOpenBox();
};

// The "how" column is an index into the actions array of confirmationAnswers, so rows and array
// must change together. Row access_key_n, for example, has 4, which picks Key_N and expects caNo.
void TestMessageBoxes::confirmationAnswers_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("enter_is_yes") << 0 << int(caYes);
    QTest::newRow("escape_is_no") << 1 << int(caNo);
    // Escape and the title bar's close button give different answers here: Escape counts as No,
    // while closing gives caClosed, so a caller can tell a refusal from no answer.
    QTest::newRow("title_bar_close_is_neither") << 2 << int(caClosed);
    QTest::newRow("access_key_y") << 3 << int(caYes);
    QTest::newRow("access_key_n") << 4 << int(caNo);
    QTest::newRow("space_on_the_focused_yes") << 5 << int(caYes);
}

void TestMessageBoxes::confirmationAnswers() {
    QFETCH(int, how);
    QFETCH(int, answer);
    TApplicationShell shell(QStringLiteral("quilem"));
    TBoxDriver driver;
    const TBoxDriver::TAction actions[] = {TBoxDriver::Key(Qt::Key_Return), TBoxDriver::Key(Qt::Key_Escape),
                                           TBoxDriver::CloseByTitleBar(),   TBoxDriver::Key(Qt::Key_Y),
                                           TBoxDriver::Key(Qt::Key_N),      TBoxDriver::Key(Qt::Key_Space)};
    driver.Script = {actions[how]};
    QCOMPARE(int(shell.ConfirmationBox(QStringLiteral("Overwrite?"))), answer);
    QCOMPARE(driver.Seen.size(), 1u);
}

void TestMessageBoxes::confirmationLooks() {
    TApplicationShell shell(QStringLiteral("quilem"));
    TBoxDriver driver;
    // Escape only serves to get the box closed; the answer is ignored, and the checks below read
    // what the driver recorded.
    driver.Script = {TBoxDriver::Key(Qt::Key_Escape)};
    shell.ConfirmationBox(QStringLiteral("You are closing the program. Are you sure?"));
    QCOMPARE(driver.Seen.size(), 1u);
    const TSeenBox& seen = driver.Seen[0];
    QCOMPARE(seen.Title, QStringLiteral("Confirm"));
    QCOMPARE(seen.Text, QStringLiteral("You are closing the program. Are you sure?"));
    QCOMPARE(seen.Icon, QMessageBox::Question);
    // The ampersands mark the access keys, which the access_key_y and access_key_n rows of
    // confirmationAnswers rely on.
    QCOMPARE(seen.Buttons, QStringList({"&Yes", "&No"}));
    QCOMPARE(seen.DefaultButton, QStringLiteral("&Yes"));
    QCOMPARE(seen.FocusedButton, QStringLiteral("&Yes"));
    QCOMPARE(seen.Modality, Qt::ApplicationModal);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // manhattanLength adds the horizontal and vertical offsets, so the tolerance of 4 is shared: 2
    // and 2 pixels off passes, 3 and 2 fails.
    QVERIFY2((seen.Centre - screenCentre).manhattanLength() <= 4, "the box is not centred on the screen");
}

void TestMessageBoxes::boxesWithOkCloseEveryWay_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    // Two kinds times three ways of closing give six rows, named from plain_enter to
    // information_title_bar_close.
    for (int kind : {int(bkPlain), int(bkInformation)}) {
        const char* name = kind == bkPlain ? "plain" : "information";
        // A plain box is titled with the name given to the shell, so this text must equal the one
        // boxesWithOkCloseEveryWay constructs its shell with. The information box has its own
        // title whatever the shell is called.
        const QString title = kind == bkPlain ? QStringLiteral("Rivize") : QStringLiteral("Information");
        const int icon = kind == bkPlain ? QMessageBox::NoIcon : QMessageBox::Information;
        QTest::addRow("%s_enter", name) << kind << 0 << title << icon;
        QTest::addRow("%s_escape", name) << kind << 1 << title << icon;
        QTest::addRow("%s_title_bar_close", name) << kind << 2 << title << icon;
    }
}

void TestMessageBoxes::boxesWithOkCloseEveryWay() {
    QFETCH(int, kind);
    QFETCH(int, how);
    QFETCH(QString, title);
    QFETCH(int, icon);
    TApplicationShell shell(QStringLiteral("Rivize"));
    TBoxDriver driver;
    const TBoxDriver::TAction actions[] = {TBoxDriver::Key(Qt::Key_Return), TBoxDriver::Key(Qt::Key_Escape),
                                           TBoxDriver::CloseByTitleBar()};
    driver.Script = {actions[how]};
    if (kind == bkPlain)
        shell.PlainMessage(QStringLiteral("End."));
    else
        shell.InformationBox(QStringLiteral("Writing file not selected!"));
    QCOMPARE(driver.Seen.size(), 1u);
    QCOMPARE(driver.Seen[0].Title, title);
    QCOMPARE(int(driver.Seen[0].Icon), icon);
    // Qt takes the only button of a message box as its escape button, which is why Escape and the
    // title bar work without a Cancel button.
    QCOMPARE(driver.Seen[0].Buttons, QStringList({"OK"}));
    QCOMPARE(driver.Seen[0].FocusedButton, QStringLiteral("OK"));
    QCOMPARE(driver.Seen[0].Modality, Qt::ApplicationModal);
}

void TestMessageBoxes::buttonsCentredAndTitleShown_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("end_box") << int(bkPlain) << "End."
                             << "quilem";
    // With this row the title, not the text, decides how wide the box must be.
    QTest::newRow("long_title") << int(bkPlain) << "End."
                                << "A rather long program title, longer than its text";
    QTest::newRow("information") << int(bkInformation) << "Writing file not selected!"
                                 << "Information";
    QTest::newRow("confirmation") << int(bkConfirmation) << "Overwrite?"
                                  << "Confirm";
}

void TestMessageBoxes::buttonsCentredAndTitleShown() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, title);
    TApplicationShell shell(QStringLiteral("quilem"));
    // Calling the boxes directly lets the test choose the title freely. No end is requested here,
    // so the box waits for its key.
    TQtMessageBoxes boxes(shell.EndFlag());
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return)};
    boxes.Show(static_cast<TBoxKind>(kind), title, text);
    QCOMPARE(driver.Seen.size(), 1u);
    const TSeenBox& seen = driver.Seen[0];
    // Width / 2 drops the remainder: a box 301 wide has its middle at 150, and button middles from
    // 148 to 152 pass.
    QVERIFY2(qAbs(seen.ButtonsMiddle - seen.Width / 2) <= 2, "the buttons are not centred");
    // The title is measured in the title bar's font, since the box's own font may give another
    // width. A title 200 pixels wide needs a box of at least 300.
    const int titleWidth = QFontMetrics(QApplication::font("QWorkspaceTitleBar")).horizontalAdvance(title);
    QVERIFY2(seen.Width >= titleWidth + 100, "the title does not fit the title bar");
}

void TestMessageBoxes::errorBoxOfAFailure() {
    TApplicationShell shell(QStringLiteral("quilem"));
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return)};
    // Handle catches the exception and shows it in an error box under the shell's name, adding the
    // full stop that the exception text lacks.
    shell.Handle([] { throw EConvertError("'abc' is not a valid integer value"); });
    QCOMPARE(driver.Seen.size(), 1u);
    QCOMPARE(driver.Seen[0].Title, QStringLiteral("quilem"));
    QCOMPARE(driver.Seen[0].Text, QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(driver.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(driver.Seen[0].Buttons, QStringList({"OK"}));
}

void TestMessageBoxes::boxOpenedAfterTheEndClosesByItself() {
    TApplicationShell shell(QStringLiteral("quilem"));
    shell.RequestEnd();
    shell.ServiceEvents();
    QVERIFY(shell.EndRequested());
    TBoxDriver driver; // no script: nobody answers
    QCOMPARE(shell.ConfirmationBox(QStringLiteral("Overwrite?")), caClosed);
    // These two calls return nothing to compare; the check is that they return at all, since a box
    // waiting for an answer would block the test here.
    shell.PlainMessage(QStringLiteral("End."));
    shell.InformationBox(QStringLiteral("Closing application"));
}

void TestMessageBoxes::boxOpenWhenTheEndIsTakenCloses() {
    TApplicationShell shell(QStringLiteral("quilem"));
    TBoxDriver driver;
    // The action leaves the box itself alone and returns true to say it is done, so only the
    // requested end can close the box.
    driver.Script = {[&shell](QMessageBox&) {
        shell.RequestEnd(); // as closing the main window does
        return true;
    }};
    QCOMPARE(shell.ConfirmationBox(QStringLiteral("Overwrite?")), caClosed);
    QVERIFY(shell.EndRequested());
}

void TestMessageBoxes::errorBoxStaysOpenAfterTheEnd() {
    TApplicationShell shell(QStringLiteral("quilem"));
    shell.RequestEnd();
    shell.ServiceEvents();
    TBoxDriver driver;
    int polls = 0;
    // Left alone for a while, then answered: it does not close by itself.
    driver.Script = {[&polls](QMessageBox& box) {
        // Returning false makes the driver call the same action again later. Calls 1 to 20 leave
        // the box alone and call 21 presses Return, so polls ends at 21; a box closing by itself
        // earlier would leave it at 20 or less.
        if (++polls <= 20)
            return false;
        QTest::keyClick(&box, Qt::Key_Return);
        return true;
    }};
    shell.ErrorBox(QStringLiteral("File access denied."));
    QVERIFY(polls > 20);
}

void TestMessageBoxes::failureInsideAnOpenBox() {
    TApplicationShell shell(QStringLiteral("quilem"));
    TBoxDriver driver;
    QStringList steps;
    driver.Script = {
        [&](QMessageBox&) {
            // An event handled by the open box starts a handler of ours that fails.
            QMetaObject::invokeMethod(
                &shell,
                [&] {
                    // Handle returns only once the error box is closed, which puts "error box
                    // closed" after "failing handler" and before the plain box's end.
                    shell.Handle([&] {
                        steps << "failing handler";
                        throw EInOutError(103);
                    });
                    steps << "error box closed";
                },
                Qt::QueuedConnection);
            return true;
        },
        TBoxDriver::Key(Qt::Key_Return), // the error box
        TBoxDriver::Key(Qt::Key_Return), // the plain box, still open
    };
    shell.PlainMessage(QStringLiteral("End."));
    steps << "plain box closed";
    QCOMPARE(steps, QStringList({"failing handler", "error box closed", "plain box closed"}));
    // Two boxes give three records, one for each script entry: the plain box, the error box, then
    // the plain box again once it is back in front.
    QCOMPARE(driver.Seen.size(), 3u);
    QCOMPARE(driver.Seen[1].Text, QStringLiteral("I/O error 103."));
    QCOMPARE(driver.Seen[2].Text, QStringLiteral("End."));
}

// QTEST_MAIN supplies the application object that widgets need and runs the slots. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMessageBoxes)
#include "message_boxes_test.moc"
