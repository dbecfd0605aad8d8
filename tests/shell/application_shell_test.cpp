/*
 * Checks the application shell: how it titles its boxes, services queued events, ends the program
 * and turns exceptions into error boxes. Most tests that show boxes replace the real ones with a
 * scripted object that records each box and supplies the answers. Work is put in the event queue
 * first and runs when the shell, or an open box, processes events. A handler passed to Handle may
 * throw; the exception ends there, and its message is shown with a full stop added where the rule
 * asks for one.
 */
#include "shell/application_shell.h"

#include <new>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include "fields/errors.h"
#include "scripted_boxes.h"

// The test library runs the private slots in the order declared here. A slot ending in _data is
// not a test itself: it fills the table for the slot of the same name, which then runs once per
// row.
class TestApplicationShell : public QObject {
    Q_OBJECT

private slots:
    void titleRule_data();
    void titleRule();
    void fullStopRule_data();
    void fullStopRule();
    void boxesHaveTheirTitles();
    void serviceEventsWithAnEmptyQueueReturnsAtOnce();
    void serviceEventsHandlesTheWaitingEvents();
    void endRequestIsTakenFromTheQueueLater();
    void failureInAHandlerShowsTheErrorBox_data();
    void failureInAHandlerShowsTheErrorBox();
    void failureInsideServiceEventsReturnsToTheOuterHandler();
    void failureWhileABoxIsOpenShowsTheErrorBox();
    void runShowsTheWindowInItsNormalState();
};

// The folder is dropped, the name is cut at its first dot, and everything after the first
// character becomes lower case. "RivIze.Setup.exe" is cut to "RivIze" and becomes "Rivize".
void TestApplicationShell::titleRule_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("our_own_executable") << "/usr/local/bin/quilem"
                                        << "quilem";
    QTest::newRow("cut_before_the_first_dot") << "RivIze.Setup.exe"
                                              << "Rivize";
    QTest::newRow("all_capitals_keep_only_the_first") << "ABC.EXE"
                                                      << "Abc";
    QTest::newRow("first_character_keeps_its_case") << "abc.exe"
                                                    << "abc";
    // The folder has to go before the dot is looked for; otherwise the cut would fall inside
    // "run.1" and lose the file name.
    QTest::newRow("dots_in_folders_do_not_count") << "/opt/run.1/QUILEM"
                                                  << "Quilem";
    QTest::newRow("relative_folder") << "build/shell/Quilem.bin"
                                     << "Quilem";
    QTest::newRow("leading_dot_leaves_nothing") << "/tmp/.hidden"
                                                << "";
    QTest::newRow("empty_name") << ""
                                << "";
    QTest::newRow("letters_beyond_ascii") << QStringLiteral("/x/ÄRGER.exe") << QStringLiteral("Ärger");
}

void TestApplicationShell::titleRule() {
    // The names and types here must match the columns of the data slot, or the fetch fails at run
    // time.
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(TitleFromExecutableName(fileName), title);
}

// The rows agree with a single test on the last character: a code above 46, the full stop itself,
// gets a full stop added, and a code up to 46 leaves the message alone. That is why a blank, a
// line break, a comma and a closing parenthesis stay as they are.
void TestApplicationShell::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends_in_a_letter") << "File access denied"
                                      << "File access denied.";
    QTest::newRow("ends_in_a_digit") << "I/O error 103"
                                     << "I/O error 103.";
    QTest::newRow("ends_in_a_full_stop") << "Done."
                                         << "Done.";
    QTest::newRow("ends_in_a_closing_parenthesis") << "failed (code 5)"
                                                   << "failed (code 5)";
    QTest::newRow("ends_in_a_blank") << "gap "
                                     << "gap ";
    QTest::newRow("ends_in_a_line_break") << "line\n"
                                          << "line\n";
    QTest::newRow("ends_in_an_exclamation_mark") << "Stop!"
                                                 << "Stop!";
    QTest::newRow("ends_in_a_quotation_mark") << "said \"no\""
                                              << "said \"no\"";
    QTest::newRow("ends_in_an_apostrophe") << "'abc'"
                                           << "'abc'";
    QTest::newRow("ends_in_a_comma") << "a,"
                                     << "a,";
    QTest::newRow("ends_in_a_hyphen") << "a-"
                                      << "a-";
    // The slash, code 47, is the first one past the full stop, so this row fixes the boundary.
    QTest::newRow("ends_in_a_slash_code_47") << "C:/"
                                             << "C:/.";
    QTest::newRow("ends_in_a_colon") << "reason:"
                                     << "reason:.";
    QTest::newRow("ends_beyond_ascii") << QStringLiteral("Fehler ä") << QStringLiteral("Fehler ä.");
    // There is no last character to look at, so an empty message stays empty.
    QTest::newRow("empty_message") << ""
                                   << "";
}

void TestApplicationShell::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFullStop(message), shown);
}

void TestApplicationShell::boxesHaveTheirTitles() {
    TScriptedBoxes boxes;
    TApplicationShell shell(QStringLiteral("Rivize"));
    shell.SetMessageBoxes(&boxes);
    // The answer must be in place before the confirmation box is asked for, since no user is there
    // to give one.
    boxes.Answers = {caNo};
    shell.PlainMessage(QStringLiteral("plain"));
    shell.InformationBox(QStringLiteral("info"));
    QCOMPARE(shell.ConfirmationBox(QStringLiteral("sure?")), caNo);
    shell.ErrorBox(QStringLiteral("bad."));
    // A failed comparison leaves the test, so the indexing below cannot run past the end.
    QCOMPARE(boxes.Shown.size(), 4u);
    QCOMPARE(boxes.Shown[0].Kind, bkPlain);
    QCOMPARE(boxes.Shown[0].Title, QStringLiteral("Rivize"));
    QCOMPARE(boxes.Shown[1].Kind, bkInformation);
    QCOMPARE(boxes.Shown[1].Title, QStringLiteral("Information"));
    QCOMPARE(boxes.Shown[2].Kind, bkConfirmation);
    QCOMPARE(boxes.Shown[2].Title, QStringLiteral("Confirm"));
    QCOMPARE(boxes.Shown[3].Kind, bkError);
    QCOMPARE(boxes.Shown[3].Title, QStringLiteral("Rivize"));
    QCOMPARE(boxes.Shown[3].Text, QStringLiteral("bad."));
}

void TestApplicationShell::serviceEventsWithAnEmptyQueueReturnsAtOnce() {
    TApplicationShell shell(QStringLiteral("quilem"));
    // Clears events left over from earlier work, so that the loop below times an empty queue.
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 100; ++i)
        shell.ServiceEvents();
    QVERIFY2(clock.elapsed() < 1000, "ServiceEvents waited for events");
}

// Both calls are queued and neither runs before ServiceEvents. One call of it must then handle
// both, not just the first.
void TestApplicationShell::serviceEventsHandlesTheWaitingEvents() {
    TApplicationShell shell(QStringLiteral("quilem"));
    int handled = 0;
    QMetaObject::invokeMethod(
        &shell, [&handled] { ++handled; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &shell, [&handled] { ++handled; }, Qt::QueuedConnection);
    QCOMPARE(handled, 0);
    shell.ServiceEvents();
    QCOMPARE(handled, 2);
}

// An end request travels through the queue behind the events already waiting, so work queued
// earlier still sees the flag down. A second request leaves the flag up and does not signal again.
void TestApplicationShell::endRequestIsTakenFromTheQueueLater() {
    TApplicationShell shell(QStringLiteral("quilem"));
    int signalled = 0;
    connect(&shell.EndFlag(), &TEndFlag::Raised, [&signalled] { ++signalled; });
    // Starts as true so that the check below also fails if the queued call never runs.
    bool flagWhenEarlierEventRan = true;
    QMetaObject::invokeMethod(
        &shell, [&] { flagWhenEarlierEventRan = shell.EndRequested(); }, Qt::QueuedConnection);
    shell.RequestEnd();
    QVERIFY(!shell.EndRequested());
    shell.ServiceEvents();
    QVERIFY(!flagWhenEarlierEventRan);
    QVERIFY(shell.EndRequested());
    shell.RequestEnd();
    shell.ServiceEvents();
    QVERIFY(shell.EndRequested());
    QCOMPARE(signalled, 1);
}

void TestApplicationShell::failureInAHandlerShowsTheErrorBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("conversion_error_gets_a_full_stop") << 0 << "'x' is not a valid integer value.";
    QTest::newRow("io_error_with_its_code") << 1 << "I/O error 103.";
    // The exception carries no such wording that could be relied on, so the text expected here has
    // to come from the handling side.
    QTest::newRow("out_of_memory") << 2 << "Out of memory.";
    QTest::newRow("message_ending_in_a_parenthesis_unchanged") << 3 << "failed (again)";
    QTest::newRow("message_holding_a_nul_is_shown_whole")
        << 4 << QStringLiteral("'2") + QChar(0) + QStringLiteral("x' is not a valid integer value.");
}

void TestApplicationShell::failureInAHandlerShowsTheErrorBox() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    TScriptedBoxes boxes;
    TApplicationShell shell(QStringLiteral("quilem"));
    shell.SetMessageBoxes(&boxes);
    bool resumed = false;
    // Handle has to return normally after the throw; an exception that got through would leave the
    // test before its checks.
    shell.Handle([&] {
        switch (kind) {
        case 0:
            throw EConvertError("'x' is not a valid integer value");
        case 1:
            throw EInOutError(103);
        case 2:
            throw std::bad_alloc();
        case 4:
            // The length is given because a plain C string would end at the NUL and leave only
            // "'2". The 34 characters are 5 for the quoted part, NUL included, and 29 for the
            // rest.
            throw EConvertError(std::string("'2\0x' is not a valid integer value", 34));
        default:
            throw EError("failed (again)");
        }
        resumed = true;
    });
    QVERIFY(!resumed);
    QCOMPARE(boxes.Shown.size(), 1u);
    QCOMPARE(boxes.Shown[0].Kind, bkError);
    QCOMPARE(boxes.Shown[0].Title, QStringLiteral("quilem"));
    QCOMPARE(boxes.Shown[0].Text, shown);
}

// The inner Handle stops the exception before it can cross the event loop, so ServiceEvents
// returns normally and the outer handler goes on to its last step. The queued lambda holds
// references to locals, which are still alive because it runs inside the outer handler.
void TestApplicationShell::failureInsideServiceEventsReturnsToTheOuterHandler() {
    TScriptedBoxes boxes;
    TApplicationShell shell(QStringLiteral("quilem"));
    shell.SetMessageBoxes(&boxes);
    QStringList steps;
    shell.Handle([&] {
        QMetaObject::invokeMethod(
            &shell,
            [&] {
                shell.Handle([&] {
                    steps << "inner";
                    throw EInOutError(5);
                });
            },
            Qt::QueuedConnection);
        steps << "outer before";
        shell.ServiceEvents();
        steps << "outer after";
    });
    QCOMPARE(steps, QStringList({"outer before", "inner", "outer after"}));
    QCOMPARE(boxes.Texts(), QStringList({"File access denied."}));
}

void TestApplicationShell::failureWhileABoxIsOpenShowsTheErrorBox() {
    TScriptedBoxes boxes;
    TApplicationShell shell(QStringLiteral("quilem"));
    shell.SetMessageBoxes(&boxes);
    // The plain box handles events while it is open, as a real one does.
    boxes.OnShow = [&](const TShownBox& box) {
        // Only the plain box processes events. The queued handler therefore fails while "End." is
        // still open, and its error box comes second in the list.
        if (box.Kind == bkPlain)
            QCoreApplication::processEvents();
    };
    bool outerWentOn = false;
    shell.Handle([&] {
        QMetaObject::invokeMethod(
            &shell, [&] { shell.Handle([] { throw EConvertError("'q' is not a valid integer value"); }); },
            Qt::QueuedConnection);
        shell.PlainMessage(QStringLiteral("End."));
        outerWentOn = true;
    });
    QVERIFY(outerWentOn);
    QCOMPARE(boxes.Texts(), QStringList({"End.", "'q' is not a valid integer value."}));
}

void TestApplicationShell::runShowsTheWindowInItsNormalState() {
    TApplicationShell shell(QStringLiteral("quilem"));
    // An end taken before the loop starts: Run shows the window and returns at once.
    shell.RequestEnd();
    // Takes the request out of the queue, so the end flag is already up when Run is called.
    QCoreApplication::processEvents();
    QWidget window;
    QCOMPARE(shell.Run(window), 0);
    QVERIFY(window.isVisible());
    // No state means neither minimized, maximized nor full screen.
    QCOMPARE(window.windowState(), Qt::WindowNoState);
}

// Creates the application object before any test runs; the queued events and the widget in the
// last test depend on it.
QTEST_MAIN(TestApplicationShell)
#include "application_shell_test.moc"
