// The main window as the user meets it: its controls, fonts, menu, tab order and anchors, and
// when the field rules run as the focus moves.

#include "shell/main_window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "box_driver.h"
#include "shell/client_area.h"
#include "shell/edit_box.h"
#include "shell/fonts.h"
#include "shell/program_folder.h"
#include "shell/save_dialog.h"
#include "window_fixture.h"

namespace {

// Drives a real TForm1 with synthetic keys and clicks and checks what the user would see: texts,
// geometry, fonts, menu, focus order and the corrections of wrong field texts. Each test builds
// its own TWindowFixture, so no window state passes from one test to the next. Where focus or
// laid-out geometry matters, ShowActive comes first, because keys go to the focused widget of the
// active window. Message boxes are recorded in `f.boxes` rather than shown; after
// SetMessageBoxes(nullptr) the real ones appear and a TBoxDriver, given its script before the key
// or click, answers them.
const QString kNotAllowed = QStringLiteral("You have inserted not allowed chars");

// Searches the whole window recursively by object name and gives nullptr for an unknown one, so a
// misspelt name in a data row shows up here as a null pointer.
QWidget* Control(TForm1& window, const QString& name) {
    return window.findChild<QWidget*>(name);
}

// Where each control of the client area is, by its designer name.
QMap<QString, QRect> Geometries(TForm1& window) {
    // Keyed by object name: two controls of the same name would share one entry. Comparing two
    // such maps therefore compares the set of names as well as the rectangles.
    QMap<QString, QRect> geometries;
    // Direct children only, since a geometry is relative to the parent; a nested widget's
    // rectangle would be in other coordinates.
    for (QWidget* control : window.ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        geometries[control->objectName()] = control->geometry();
    return geometries;
}

// Sends the key to whatever has the focus at that moment, so a series of calls follows the focus
// as a user's key presses would. It needs an active window, as focusWidget() is null without one.
// The call returns only after the key is handled, including any modal box that the key brings up.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration. A slot `name_data` is no
// test: it runs before `name` and fills the table from which QFETCH reads, and `name` then runs
// once for each row. A failing QVERIFY or QCOMPARE returns from the function it stands in, so the
// lines after it are skipped.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so that the substitutions are in place before
    // any window is built.
    void initTestCase() { InstallFontSubstitutions(); }
    void createdHiddenWithReadyAndASeedFromTheClock();
    void titleAndTexts();
    void geometry_data();
    void geometry();
    void selfSizingLabels_data();
    void selfSizingLabels();
    void clientAreaAndStatusBar();
    void fonts_data();
    void fonts();
    void menu();
    void shortcutsWorkFromAFieldAndLeaveItAlone_data();
    void shortcutsWorkFromAFieldAndLeaveItAlone();
    void logoIsDrawnAt78();
    void editBoxesTakeAnyTextOfAnyLength();
    void focusAtStartIsOnStart();
    void enterOrSpaceOnStartRuns_data();
    void enterOrSpaceOnStartRuns();
    void enterInAnEditBoxStartsNothing();
    void tabOrder();
    void backtabOrder();
    void tallerWindowMovesTheFieldsWithTheirFrame();
    void twiceTheDesignedSizeKeepsTheArrangement_data();
    void twiceTheDesignedSizeKeepsTheArrangement();
    void widerWindowMovesNothing();
    void smallerWindowShowsScrollBars();
    void lettersLeftInEditCGiveTheMessageThenTheReplacement();
    void leavingAPercentFieldJudgesAllFourInOrder();
    void validTextsShowNothing();
    void lengthAndCountRulesTouchOnlyTheirField();
    void fieldReachedByTabAfterAMessageHasItsTextSelected_data();
    void fieldReachedByTabAfterAMessageHasItsTextSelected();
    void pressOnStartAfterACorrectionStartsNoRun();
    void pressOnStartAfterACorrectionWithTheRealBox();
    void pressOnTheCheckBoxAfterACorrectionDoesNotTickIt();
    void doingSomethingElseLeavesTheFieldAlone_data();
    void doingSomethingElseLeavesTheFieldAlone();
    void closingTheWindowOnlyRequestsTheEnd();
    void exitItemClosesTheWindow();
};

// The seed is checked by bracketing: the clock is read just before and just after the window is
// built, and the state must lie between. With readings of 1000 and 1030, a state of 1012 passes
// and one of 0 fails.
void TestMainWindow::createdHiddenWithReadyAndASeedFromTheClock() {
    const qint64 before = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
    TWindowFixture f;
    const qint64 after = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
    QVERIFY(!f.window.isVisible());
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
    // No run has been started, so this is still the state that construction left.
    const qint64 state = f.source.State();
    // Milliseconds since midnight UTC; across midnight `after` may be the smaller.
    QVERIFY2((state >= before && state <= after) || after < before, "not seeded from the clock");
    QVERIFY(f.boxes.Shown.empty());
}

void TestMainWindow::titleAndTexts() {
    TWindowFixture f;
    const QString title = f.window.windowTitle();
    // The length pins the padding: 26 characters of name, 117 blanks and 7 of "ver 1.1" make 150.
    QCOMPARE(title.size(), 150);
    QCOMPARE(title, QStringLiteral("QUILEM: a random generator") + QString(117, u' ') + QStringLiteral("ver 1.1"));
    QCOMPARE(f.window.Label1->text(), QStringLiteral("QUILEM random sequence generator"));
    QCOMPARE(f.window.Label2->text(), QStringLiteral("Desired length of random sequence"));
    QCOMPARE(f.window.Label3->text(), QStringLiteral("Desired percent of 'a' nucleotide"));
    QCOMPARE(f.window.Label4->text(), QStringLiteral("Desired percent of 'c' nucleotide"));
    QCOMPARE(f.window.Label5->text(), QStringLiteral("Desired percent of 'g' nucleotide"));
    QCOMPARE(f.window.Label6->text(), QStringLiteral("Desired percent of 't' nucleotide"));
    QCOMPARE(f.window.Label10->text(), QStringLiteral("Desired number of sequences in the output file"));
    QCOMPARE(f.window.Button1->text(), QStringLiteral("Start"));
    QCOMPARE(f.window.rna->text(), QStringLiteral("U (RNA) instead of T (DNA)"));
    QVERIFY(!f.window.rna->isChecked());
    QVERIFY(!f.window.rna->isTristate());
    const QStringList fields = {f.window.Edit_a->text(), f.window.Edit_c->text(), f.window.Edit_g->text(),
                                f.window.Edit_t->text(), f.window.Edit1->text(),  f.window.Edit2->text()};
    // The order is a, c, g, t, then length and count. The four equal shares add up to 100.
    QCOMPARE(fields, QStringList({"25", "25", "25", "25", "100", "1"}));
    for (QLabel* maker : {f.window.Label7, f.window.Label8, f.window.Label9})
        QVERIFY(!maker->text().isEmpty());
    QCOMPARE(f.window.Label7->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(f.window.Label8->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(f.window.Label7->wordWrap());
    QVERIFY(f.window.Label8->wordWrap());
    // No file is chosen at the start; this is what makes a run end at once with a message in the
    // tests that never choose one.
    QVERIFY(f.window.OutputFileName().isEmpty());
}

// Rectangles are x, y, width, height within the client area at its designed size. The row name
// repeats the control's name so that a failure tells which control is off.
void TestMainWindow::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("designed");
    QTest::newRow("Bevel1") << "Bevel1" << QRect(16, 168, 297, 313);
    QTest::newRow("Image2") << "Image2" << QRect(398, 61, 79, 78);
    QTest::newRow("Button1") << "Button1" << QRect(684, 400, 105, 82);
    QTest::newRow("Edit1") << "Edit1" << QRect(360, 375, 95, 28);
    QTest::newRow("Edit_a") << "Edit_a" << QRect(31, 214, 59, 28);
    QTest::newRow("Edit_c") << "Edit_c" << QRect(31, 285, 59, 28);
    QTest::newRow("Edit_g") << "Edit_g" << QRect(31, 357, 59, 28);
    QTest::newRow("Edit_t") << "Edit_t" << QRect(31, 429, 59, 28);
    QTest::newRow("Edit2") << "Edit2" << QRect(360, 448, 89, 28);
    QTest::newRow("rna") << "rna" << QRect(112, 432, 193, 25);
}

void TestMainWindow::geometry() {
    QFETCH(QString, name);
    QFETCH(QRect, designed);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QWidget* control = Control(f.window, name);
    QVERIFY(control != nullptr);
    // The parent is checked before the numbers, because the same geometry under another parent
    // would be another place on the screen.
    QCOMPARE(control->parentWidget(), f.window.ClientArea());
    QCOMPARE(control->geometry(), designed);
}

// For these labels only the top left corner is a fixed number. Their sizes depend on the font that
// the machine provides, so the test compares them with what the label itself asks for.
void TestMainWindow::selfSizingLabels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("designed");
    QTest::addColumn<int>("fixedWidth"); // 0: sized to its text
    QTest::newRow("Label1") << "Label1" << QPoint(198, 8) << 0;
    QTest::newRow("Label2") << "Label2" << QPoint(360, 350) << 0;
    QTest::newRow("Label3") << "Label3" << QPoint(31, 190) << 0;
    QTest::newRow("Label4") << "Label4" << QPoint(31, 263) << 0;
    QTest::newRow("Label5") << "Label5" << QPoint(31, 335) << 0;
    QTest::newRow("Label6") << "Label6" << QPoint(31, 406) << 0;
    QTest::newRow("Label7_wraps_in_its_width") << "Label7" << QPoint(489, 65) << 260;
    QTest::newRow("Label8_wraps_in_its_width") << "Label8" << QPoint(489, 84) << 234;
    QTest::newRow("Label9") << "Label9" << QPoint(489, 105) << 0;
    QTest::newRow("Label10") << "Label10" << QPoint(360, 416) << 0;
}

void TestMainWindow::selfSizingLabels() {
    QFETCH(QString, name);
    QFETCH(QPoint, designed);
    QFETCH(int, fixedWidth);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    auto* label = qobject_cast<QLabel*>(Control(f.window, name));
    QVERIFY(label != nullptr);
    QCOMPARE(label->pos(), designed);
    // A label without a fixed width must be exactly as large as its text needs. One with a fixed
    // width must wrap in it and take the height that the wrapped text needs: Label7 is 260 wide
    // whatever its text.
    if (fixedWidth == 0) {
        QCOMPARE(label->size(), label->sizeHint());
    } else {
        QCOMPARE(label->width(), fixedWidth);
        QCOMPARE(label->height(), label->heightForWidth(fixedWidth));
    }
}

void TestMainWindow::clientAreaAndStatusBar() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // The menu bar's height depends on the style and font, so it is measured and the other heights
    // are built on it.
    const int menuHeight = f.window.MainMenu1->height();
    // Below the menu bar come 506 pixels of client area and 33 of status bar, together 539.
    QCOMPARE(f.window.size(), QSize(816, menuHeight + 539));
    QCOMPARE(f.window.ScrollArea()->viewport()->size(), QSize(816, 506));
    QCOMPARE(f.window.ClientArea()->size(), QSize(816, 506));
    QCOMPARE(f.window.StatusBar1->geometry(), QRect(0, menuHeight + 506, 816, 33));
    QVERIFY(f.window.StatusBar1->isSizeGripEnabled());
    QCOMPARE(f.window.StatusBar1->focusPolicy(), Qt::NoFocus);
    // At rest one panel, spanning the bar up to the size grip: the progress of a run and its
    // seed are shown only from a run on.
    QList<QLabel*> panels;
    // findChildren also returns hidden labels. isVisible() is true only while the window itself is
    // shown, so this count needs ShowActive.
    for (QLabel* label : f.window.StatusBar1->findChildren<QLabel*>())
        if (label->isVisible())
            panels << label;
    QCOMPARE(panels.size(), 1);
    QCOMPARE(panels[0]->text(), QStringLiteral("Ready"));
    // More than 776 of the 816 pixels, which leaves less than 40 for the size grip and margins.
    QVERIFY(panels[0]->width() > 816 - 40);
    // The mask drops the vertical flags, so only the horizontal alignment is judged.
    QCOMPARE(panels[0]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(f.window.ClientArea()->backgroundRole(), QPalette::Button);
}

// Sizes are in pixels, so the expected numbers do not change with the screen's resolution.
void TestMainWindow::fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("heading") << "Label1" << kHeadingFamily << 24;
    for (const char* label : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9"})
        QTest::newRow(label) << label << kSansFamily << 15;
    QTest::newRow("Label10") << "Label10" << kSansFamily << 13;
    QTest::newRow("Button1") << "Button1" << kSansFamily << 19;
    for (const char* edit : {"Edit1", "Edit_a", "Edit_c", "Edit_g", "Edit_t", "Edit2"})
        QTest::newRow(edit) << edit << kSansFamily << 16;
    QTest::newRow("rna") << "rna" << kSansFamily << 13;
}

void TestMainWindow::fonts() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    TWindowFixture f;
    const QFont font = Control(f.window, name)->font();
    // QFont::family() gives the family that was asked for, even when the machine lacks it; what
    // was really matched is looked at further down through QFontInfo.
    QCOMPARE(font.family(), family);
    // pixelSize() is -1 for a font set in points, so this also fails if a size is given in the
    // wrong unit.
    QCOMPARE(font.pixelSize(), pixelSize);
    // The family that stands in for it where the design's own is missing (the set-up installs
    // the URW fonts).
    const QString standIn = family == kHeadingFamily ? QStringLiteral("P052") : QStringLiteral("Nimbus Sans");
    if (!QFontDatabase::hasFamily(family) && QFontDatabase::hasFamily(standIn))
        QVERIFY2(QFontInfo(font).family().startsWith(standIn), qPrintable(QFontInfo(font).family()));
}

void TestMainWindow::menu() {
    TWindowFixture f;
    QCOMPARE(f.window.MainMenu1->actions().size(), 2);
    // The 15 blanks are part of the title and keep the next menu at a distance.
    QCOMPARE(f.window.File1->title(), QStringLiteral("&File") + QString(15, u' '));
    QCOMPARE(f.window.Help1->title(), QStringLiteral("&Help"));
    // The lists must match exactly and in order. A separator is an action too, so adding one makes
    // this fail.
    QCOMPARE(f.window.File1->actions(), QList<QAction*>({f.window.Save1, f.window.Exit1}));
    QCOMPARE(f.window.Help1->actions(), QList<QAction*>({f.window.Help2, f.window.Info1}));
    const QStringList texts = {f.window.Save1->text(), f.window.Exit1->text(), f.window.Help2->text(),
                               f.window.Info1->text()};
    QCOMPARE(texts, QStringList({"&Save", "&Exit", "&Help", "&Info"}));
    const QStringList shortcuts = {f.window.Save1->shortcut().toString(), f.window.Exit1->shortcut().toString(),
                                   f.window.Help2->shortcut().toString(), f.window.Info1->shortcut().toString()};
    // The empty last entry says that Info has no shortcut.
    QCOMPARE(shortcuts, QStringList({"Ctrl+S", "Ctrl+Q", "F1", ""}));
    for (QAction* item : {f.window.Save1, f.window.Exit1, f.window.Help2, f.window.Info1}) {
        // Some desktops hide icons in menus by default, so the setting is checked for each item
        // and not just the presence of an icon.
        QVERIFY(item->isIconVisibleInMenu());
        // QIcon gives a smaller pixmap when its picture is smaller than asked, but does not
        // enlarge it, so the size check below also fails for too small a picture.
        const QImage picture = item->icon().pixmap(16, 16).toImage();
        QCOMPARE(picture.size(), QSize(16, 16));
        QCOMPARE(picture.pixelColor(0, 15).alpha(), 0); // the light grey of its corner
    }
}

// One row for each item that has a shortcut; the item's object name is used to find its QAction.
void TestMainWindow::shortcutsWorkFromAFieldAndLeaveItAlone_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("ctrl_s_saves") << "Save1" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("ctrl_q_exits") << "Exit1" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("f1_opens_the_help") << "Help2" << QKeySequence(Qt::Key_F1);
}

// Like the menu command, the key moves no focus: the field keeps its text until it is left.
void TestMainWindow::shortcutsWorkFromAFieldAndLeaveItAlone() {
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    TWindowFixture f;
    // Where no help document lies, F1 starts no viewer.
    QVERIFY(QDir::setCurrent(f.dir.path()));
    // This setting outlives the test's window, so it is put back below, ahead of the comparisons,
    // which would leave the function on a failure.
    SetProgramFolder(f.dir.path());
    QVERIFY(f.ShowActive());
    // The dialog's Cancel serves the Ctrl+S row and the No below serves the Ctrl+Q row. A row
    // leaves unused what it does not need.
    f.window.ApriFileScrittura->SetNextCancel();
    f.boxes.Answers = {caNo};
    auto* action = f.window.findChild<QAction*>(item);
    QVERIFY(action != nullptr);
    // Counting, rather than noting a single call, also catches a key that triggers its item twice.
    int triggered = 0;
    connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    TypeInto(f.window.Edit_a, QStringLiteral("abc"));
    QTest::keySequence(QApplication::focusWidget(), keys);
    SetProgramFolder(QString());
    QCOMPARE(triggered, 1);
    // The Ctrl+Q row shows its own question, so only the absence of the field's message is asked
    // for, not the absence of boxes.
    QVERIFY(!f.boxes.Texts().contains(kNotAllowed));
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("abc"));
    QVERIFY(!f.shell.EndRequested());
}

void TestMainWindow::logoIsDrawnAt78() {
    TWindowFixture f;
    // The label is 79 wide and the picture 78, so with the alignment to the top left the spare
    // column is on the right.
    QCOMPARE(f.window.Image2->pixmap().size(), QSize(78, 78));
    QCOMPARE(f.window.Image2->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

void TestMainWindow::editBoxesTakeAnyTextOfAnyLength() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // Blanks, letters and a comma must go in unhindered: texts are judged on leaving the field,
    // not while typing.
    TypeInto(f.window.Edit1, QStringLiteral("1e5 x,y"));
    QCOMPARE(f.window.Edit1->text(), QStringLiteral("1e5 x,y"));
    // 100000 characters is well past 32767, the default limit of a QLineEdit, beyond which a text
    // would be cut off. It is set rather than typed, which would take one key event for each
    // character.
    const QString longText(100000, u'7');
    f.window.Edit2->setText(longText);
    QCOMPARE(f.window.Edit2->text(), longText);
}

void TestMainWindow::focusAtStartIsOnStart() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QCOMPARE(QApplication::focusWidget(), f.window.Button1);
}

void TestMainWindow::enterOrSpaceOnStartRuns_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("space") << int(Qt::Key_Space);
}

// With no output file chosen, a run answers at once with the message checked here, so the box is
// the proof that the key started one.
void TestMainWindow::enterOrSpaceOnStartRuns() {
    QFETCH(int, key);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // Rests on Button1 having the focus from the start. By default a QPushButton outside a dialog
    // takes Space but not Return, hence a row for each key.
    PressKey(static_cast<Qt::Key>(key));
    QCOMPARE(f.boxes.Texts(), QStringList({"Writing file not selected!"}));
    QCOMPARE(f.boxes.Shown[0].Kind, bkInformation);
}

void TestMainWindow::enterInAnEditBoxStartsNothing() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // Each click moves the focus out of the previous field, whose rule then runs; the texts are
    // valid, so it stays silent. Any box seen at the end would come from a run, which without a
    // file must give one.
    for (TEditBox* edit : {f.window.Edit1, f.window.Edit_a, f.window.Edit2}) {
        QTest::mouseClick(edit, Qt::LeftButton);
        PressKey(Qt::Key_Return);
    }
    QVERIFY(f.boxes.Shown.empty());
}

void TestMainWindow::tabOrder() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QTest::mouseClick(f.window.Edit_t, Qt::LeftButton);
    QList<QWidget*> visited;
    // Eight presses are one full round of the eight stops, so the last one must come back to
    // Edit_t, where the round began.
    for (int i = 0; i < 8; ++i) {
        PressKey(Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, QList<QWidget*>({f.window.Edit2, f.window.rna, f.window.Button1, f.window.Edit1, f.window.Edit_a,
                                       f.window.Edit_c, f.window.Edit_g, f.window.Edit_t}));
    QVERIFY(f.boxes.Shown.empty());
    // Entering an edit box by keyboard selects its whole text.
    QCOMPARE(f.window.Edit_t->selectedText(), QStringLiteral("25"));
}

// Starts from Button1, which has the focus at the start, and must give the order of tabOrder
// backwards, ending on Button1 again.
void TestMainWindow::backtabOrder() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QList<QWidget*> visited;
    for (int i = 0; i < 8; ++i) {
        // Shift+Tab reaches a widget as Key_Backtab with Shift held, so the test sends it in that
        // form.
        PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, QList<QWidget*>({f.window.rna, f.window.Edit2, f.window.Edit_t, f.window.Edit_g, f.window.Edit_c,
                                       f.window.Edit_a, f.window.Edit1, f.window.Button1}));
}

void TestMainWindow::tallerWindowMovesTheFieldsWithTheirFrame() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // The two lists say which edge each control keeps its distance to. A control added to the
    // window belongs in one of them.
    const QStringList bottom = {"Bevel1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label10", "Button1",
                                "Edit1",  "Edit_a", "Edit_c", "Edit_g", "Edit_t", "Edit2",  "rna"};
    const QStringList top = {"Label1", "Image2", "Label7", "Label8", "Label9"};
    QMap<QString, QRect> before;
    for (const QString& name : bottom + top)
        before[name] = Control(f.window, name)->geometry();
    f.window.resize(f.window.width(), f.window.height() + 100);
    // The client area gets its new size through the layout, possibly only after some events, so
    // the height is waited for: 506 + 100 = 606. The positions are read after that.
    QTRY_COMPARE(f.window.ClientArea()->height(), 606);
    for (const QString& name : bottom)
        QCOMPARE(Control(f.window, name)->geometry(), before[name].translated(0, 100));
    for (const QString& name : top)
        QCOMPARE(Control(f.window, name)->geometry(), before[name]);
    // QRect::bottom() is top + height - 1, so the last row of the window is height - 1.
    QCOMPARE(f.window.StatusBar1->geometry().bottom(), f.window.height() - 1);
    QCOMPARE(f.window.StatusBar1->width(), f.window.width());
}

void TestMainWindow::twiceTheDesignedSizeKeepsTheArrangement_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"Label3", "Label4", "Label5", "Label6", "Edit_a", "Edit_c", "Edit_g", "Edit_t", "rna"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Maximised on a large screen: the controls of the frame stay inside it, each field keeps its
// place beside its label, and the length field stays above the count field.
void TestMainWindow::twiceTheDesignedSizeKeepsTheArrangement() {
    QFETCH(QString, name);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    const QMap<QString, QRect> designed = Geometries(f.window);
    // Doubling the window more than doubles the client area, as menu and status bar keep their
    // heights. With a menu bar of height m it gets 2 * (m + 539) - m - 33 = m + 1045 pixels, which
    // is why the next line asks for at least twice the design and not for exactly that.
    f.window.resize(2 * f.window.width(), 2 * f.window.height());
    QTRY_VERIFY(f.window.ClientArea()->height() >= 2 * TClientArea::kDesignHeight);
    const QRect frame = Control(f.window, "Bevel1")->geometry();
    QVERIFY(frame.contains(Control(f.window, name)->geometry()));
    // How far the frame has moved is measured and not computed, so the test demands only that the
    // others move by the same amount, whatever it is.
    const QPoint shift = frame.topLeft() - designed["Bevel1"].topLeft();
    for (const QString& moved : QStringList{"Label2", "Edit1", "Label10", "Edit2", "Button1", name})
        QCOMPARE(Control(f.window, moved)->geometry(), designed[moved].translated(shift));
    QVERIFY(f.window.Edit1->geometry().bottom() < f.window.Label10->geometry().top());
}

void TestMainWindow::widerWindowMovesNothing() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    const QMap<QString, QRect> before = Geometries(f.window);
    f.window.resize(f.window.width() + 200, f.window.height());
    // The designed 816 and the 200 added make 1016; height and positions must stay as they were.
    QTRY_COMPARE(f.window.ClientArea()->width(), 1016);
    QCOMPARE(Geometries(f.window), before);
    QCOMPARE(f.window.StatusBar1->width(), 1016);
}

void TestMainWindow::smallerWindowShowsScrollBars() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    const QRect edit = f.window.Edit_t->geometry();
    f.window.resize(600, 300);
    QTRY_VERIFY(f.window.ScrollArea()->horizontalScrollBar()->isVisible());
    QVERIFY(f.window.ScrollArea()->verticalScrollBar()->isVisible());
    // Below its minimum size the client area stops shrinking and scrolls instead. The minimum is
    // asked from the widget, so it may change without touching this test.
    const QSize smallest = f.window.ClientArea()->minimumSize();
    QCOMPARE(f.window.ClientArea()->size(), smallest);
    // Edit_t keeps its distance to the bottom of the client area, so it follows the minimum
    // height: at 490 it would sit 16 higher than designed, at 506 it would not move.
    QCOMPARE(f.window.Edit_t->geometry(), edit.translated(0, smallest.height() - 506));
    // A scroll bar that took the focus would make the field being edited count as left, and its
    // rule would run.
    QCOMPARE(f.window.ScrollArea()->horizontalScrollBar()->focusPolicy(), Qt::NoFocus);
}

void TestMainWindow::lettersLeftInEditCGiveTheMessageThenTheReplacement() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QStringList textWhileShown;
    // Reads the field at the moment the box is up. Finding "abc" there and "25" afterwards proves
    // that the message comes before the replacement.
    f.boxes.OnShow = [&](const TShownBox&) { textWhileShown << f.window.Edit_c->text(); };
    TypeInto(f.window.Edit_c, QStringLiteral("abc"));
    // Typing alone must not judge the text; only the Tab that follows does.
    QVERIFY(f.boxes.Shown.empty());
    PressKey(Qt::Key_Tab);
    QCOMPARE(f.boxes.Texts(), QStringList({kNotAllowed}));
    QCOMPARE(f.boxes.Shown[0].Kind, bkPlain);
    QCOMPARE(f.boxes.Shown[0].Title, QStringLiteral("quilem"));
    QCOMPARE(textWhileShown, QStringList({"abc"}));
    QCOMPARE(f.window.Edit_c->text(), QStringLiteral("25"));
    // The correction does not hold the focus back: it goes on to the field that Tab leads to.
    QCOMPARE(QApplication::focusWidget(), f.window.Edit_g);
}

void TestMainWindow::leavingAPercentFieldJudgesAllFourInOrder() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // setText moves no focus, so these wrong texts lie unjudged until Edit_c is left.
    f.window.Edit_a->setText(QStringLiteral("abc"));
    f.window.Edit_g->setText(QStringLiteral("200"));
    f.window.Edit_t->setText(QStringLiteral("40"));
    QStringList aWhileShown;
    // One entry for each box, holding what Edit_a contained while that box was up.
    f.boxes.OnShow = [&](const TShownBox&) { aWhileShown << f.window.Edit_a->text(); };
    TypeInto(f.window.Edit_c, QStringLiteral("-5"));
    // Leaving c judges a, c, g and t in turn: "abc" becomes 25, -5 becomes 0, 200 becomes 100, and
    // 40 passes. The four then add up to 165 without a further message, so the sum is not judged
    // here.
    QTest::mouseClick(f.window.Edit1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(),
             QStringList({kNotAllowed, "Minimum permitted value is 0", "Maximum permitted value is 100"}));
    // Each field is read only after the one before it has its replacement.
    QCOMPARE(aWhileShown, QStringList({"abc", "25", "25"}));
    const QStringList fields = {f.window.Edit_a->text(), f.window.Edit_c->text(), f.window.Edit_g->text(),
                                f.window.Edit_t->text()};
    QCOMPARE(fields, QStringList({"25", "0", "100", "40"}));
}

void TestMainWindow::validTextsShowNothing() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    TypeInto(f.window.Edit_a, QStringLiteral("70"));
    // The first Tab leaves Edit_a, the eighth comes back to it and the ninth leaves it again, so
    // every field's rule has run with its present text.
    for (int i = 0; i < 9; ++i)
        PressKey(Qt::Key_Tab);
    QVERIFY(f.boxes.Shown.empty());
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("70"));
}

void TestMainWindow::lengthAndCountRulesTouchOnlyTheirField() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // A wrong percent is planted as a witness: were the percent rule run by the length or count
    // field, it would turn into 25.
    f.window.Edit_a->setText(QStringLiteral("abc"));
    TypeInto(f.window.Edit1, QStringLiteral("abc"));
    // Moving to Edit2 is what leaves Edit1 and brings its message. 65002 itself is not judged yet,
    // so only one box is expected so far.
    TypeInto(f.window.Edit2, QStringLiteral("65002"));
    QCOMPARE(f.boxes.Texts(), QStringList({kNotAllowed}));
    // Letters in the length field are replaced by 1, not by the 25 of a percent field.
    QCOMPARE(f.window.Edit1->text(), QStringLiteral("1"));
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("abc"));

    // Leaving Edit2 brings the limit: 65002 is above 65000. The message writes the limit with a
    // point, the field gets it without.
    QTest::mouseClick(f.window.Edit1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({kNotAllowed, "Maximum permitted value is 65.000"}));
    QCOMPARE(f.window.Edit2->text(), QStringLiteral("65000"));
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("abc"));
}

void TestMainWindow::pressOnStartAfterACorrectionStartsNoRun() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.window.Edit1->setText(QStringLiteral("10"));
    f.ChooseOutputFile(f.PathOf(QStringLiteral("seq.txt")));
    TypeInto(f.window.Edit_a, QStringLiteral("abc"));
    // The click first takes the focus from Edit_a, whose rule corrects the text and shows a box.
    // That press is then spent: the button gets the focus but no run begins, so the user can look
    // at the corrected value first.
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({kNotAllowed}));
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("25"));
    QCOMPARE(QApplication::focusWidget(), f.window.Button1);
    QVERIFY(!QFile::exists(f.PathOf(QStringLiteral("seq.txt"))));
    // The next press starts a run, which reads 25.
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({kNotAllowed, "End."}));
    QCOMPARE(f.FileBytes(QStringLiteral("seq.txt")).size(), qsizetype(4 + 12 + 2));
}

// A real box takes the activation from the window and gives it back, so the field may get the
// focus for a reason other than Tab, and a QLineEdit selects its text by itself only when the
// keyboard brings the focus. A scripted box leaves the activation alone, hence both kinds of row.
void TestMainWindow::fieldReachedByTabAfterAMessageHasItsTextSelected_data() {
    QTest::addColumn<bool>("realBox");
    QTest::addColumn<int>("key");
    QTest::newRow("tab_with_the_real_box") << true << int(Qt::Key_Tab);
    QTest::newRow("backtab_with_the_real_box") << true << int(Qt::Key_Backtab);
    QTest::newRow("tab_with_a_scripted_box") << false << int(Qt::Key_Tab);
}

// What the user types next replaces the text, as after any Tab: "0" typed into g after a
// message about c must not make "250".
void TestMainWindow::fieldReachedByTabAfterAMessageHasItsTextSelected() {
    QFETCH(bool, realBox);
    QFETCH(int, key);
    TWindowFixture f;
    if (realBox)
        f.shell.SetMessageBoxes(nullptr);
    QVERIFY(f.ShowActive());
    TypeInto(f.window.Edit_c, QStringLiteral("abc"));
    TBoxDriver driver;
    // Set before the key is pressed, because a real box keeps PressKey from returning until it is
    // answered. In the scripted row no real box comes up for the driver.
    driver.Script = {TBoxDriver::Key(Qt::Key_Return)};
    PressKey(static_cast<Qt::Key>(key));
    QCOMPARE(f.window.Edit_c->text(), QStringLiteral("25"));
    // From Edit_c, Tab leads to Edit_g and Backtab to Edit_a.
    TEditBox* const next = key == Qt::Key_Tab ? f.window.Edit_g : f.window.Edit_a;
    // After a real box the activation returns through the window system and so may take some turns
    // of the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), next);
    QCOMPARE(next->selectedText(), next->text());
    QTest::keyClicks(next, QStringLiteral("0"));
    QCOMPARE(next->text(), QStringLiteral("0"));
}

void TestMainWindow::pressOnStartAfterACorrectionWithTheRealBox() {
    TWindowFixture f;
    f.shell.SetMessageBoxes(nullptr);
    QVERIFY(f.ShowActive());
    TypeInto(f.window.Edit_a, QStringLiteral("abc"));
    TBoxDriver driver;
    driver.Script = {TBoxDriver::Key(Qt::Key_Return)};
    // Returns only after the driver has dismissed the box, so its record can be read at once.
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(driver.Seen.size(), 1u);
    QCOMPARE(driver.Seen[0].Text, kNotAllowed);
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("25"));
    QTRY_COMPARE(QApplication::focusWidget(), f.window.Button1);
    // Gives a run that was merely put off the time to show its box before the count is checked
    // again.
    QTest::qWait(20);
    QCOMPARE(driver.Seen.size(), 1u); // no run: it would have said that no file is chosen
    driver.Script = {TBoxDriver::Key(Qt::Key_Return)};
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);
    QCOMPARE(driver.Seen.size(), 2u);
    QCOMPARE(driver.Seen[1].Text, QStringLiteral("Writing file not selected!"));
}

// As with Start, the press that brings a correction only moves the focus; the second press, with
// nothing left to correct, ticks the box.
void TestMainWindow::pressOnTheCheckBoxAfterACorrectionDoesNotTickIt() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    TypeInto(f.window.Edit_t, QStringLiteral("102"));
    QTest::mouseClick(f.window.rna, Qt::LeftButton);
    QCOMPARE(f.boxes.Texts(), QStringList({"Maximum permitted value is 100"}));
    QCOMPARE(f.window.Edit_t->text(), QStringLiteral("100"));
    QVERIFY(!f.window.rna->isChecked());
    QCOMPARE(QApplication::focusWidget(), f.window.rna);
    QTest::mouseClick(f.window.rna, Qt::LeftButton);
    QVERIFY(f.window.rna->isChecked());
}

// The ways the user can do something else while a field holds a wrong text; none of them takes
// the focus from the field, so the field's rule waits.
enum TElsewhere { elMenuCommand, elClicksOnWhatTakesNoFocus, elAnotherWindow, elKeyboardMenuBar };

void TestMainWindow::doingSomethingElseLeavesTheFieldAlone_data() {
    QTest::addColumn<int>("elsewhere");
    QTest::newRow("menu_command") << int(elMenuCommand);
    QTest::newRow("clicks_on_what_takes_no_focus") << int(elClicksOnWhatTakesNoFocus);
    QTest::newRow("another_window") << int(elAnotherWindow);
    QTest::newRow("keyboard_menu_bar") << int(elKeyboardMenuBar);
}

void TestMainWindow::doingSomethingElseLeavesTheFieldAlone() {
    QFETCH(int, elsewhere);
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    TypeInto(f.window.Edit_a, QStringLiteral("abc"));
    // Counts the Save commands, so that the menu row can show that its click really hit the item;
    // a click beside it would leave the field alone too and prove nothing.
    int saves = 0;
    connect(f.window.Save1, &QAction::triggered, [&saves] { ++saves; });
    // Declared ahead of the switch because C++ forbids a case label to jump over its
    // initialisation. It stays hidden in the rows that do not show it.
    QWidget other;
    switch (elsewhere) {
    case elMenuCommand: {
        f.window.ApriFileScrittura->SetNextCancel();
        QMenuBar* bar = f.window.MainMenu1;
        // actionGeometry is in the coordinates of the bar or menu itself, which are also those
        // that mouseClick expects for that widget.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f.window.File1->menuAction()).center());
        QTRY_VERIFY(f.window.File1->isVisible());
        QTest::mouseClick(f.window.File1, Qt::LeftButton, {}, f.window.File1->actionGeometry(f.window.Save1).center());
        QTRY_VERIFY(!f.window.File1->isVisible());
        QCOMPARE(saves, 1);
        break;
    }
    case elClicksOnWhatTakesNoFocus:
        QTest::mouseClick(f.window.Label3, Qt::LeftButton);
        QTest::mouseClick(f.window.Label1, Qt::LeftButton);
        QTest::mouseClick(f.window.Image2, Qt::LeftButton);
        // A point of the frame that no control covers: (5, 5) here is (21, 173) in the client
        // area, left of and above Label3 at (31, 190).
        QTest::mouseClick(f.window.Bevel1, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(f.window.ClientArea(), Qt::LeftButton, {}, QPoint(600, 250));
        QTest::mouseClick(f.window.StatusBar1, Qt::LeftButton, {}, QPoint(100, 15));
        break;
    case elAnotherWindow:
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Checked while the other window is still active: the field has lost the focus, but only
        // to another window, which must not count as leaving it.
        QVERIFY(f.boxes.Shown.empty());
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        break;
    case elKeyboardMenuBar:
        // Alt+F opens the File menu from the keyboard; Escape twice goes back to the field.
        PressKey(Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(f.window.File1->isVisible());
        // Sent to the open menu itself; the second Escape goes to whatever has the focus once the
        // menu is closed.
        QTest::keyClick(f.window.File1, Qt::Key_Escape);
        QTRY_VERIFY(!f.window.File1->isVisible());
        PressKey(Qt::Key_Escape);
        break;
    }
    // Focus may come back to the field only after some events, so it is waited for.
    QTRY_COMPARE(QApplication::focusWidget(), f.window.Edit_a);
    QVERIFY(f.boxes.Shown.empty());
    QCOMPARE(f.window.Edit_a->text(), QStringLiteral("abc"));
    // The message comes as soon as the focus moves to another control.
    PressKey(Qt::Key_Tab);
    QCOMPARE(f.boxes.Texts(), QStringList({kNotAllowed}));
}

void TestMainWindow::closingTheWindowOnlyRequestsTheEnd() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // close() returns false when the window refuses the close event. The window stays, and the
    // request for the end is seen only after the next ServiceEvents.
    QVERIFY(!f.window.close());
    QVERIFY(f.window.isVisible());
    QVERIFY(!f.shell.EndRequested());
    f.shell.ServiceEvents();
    QVERIFY(f.shell.EndRequested());
    QVERIFY(f.window.isVisible());
    QVERIFY(f.boxes.Shown.empty());
}

// No answer is set here, so the test rests on the fixture's default answer letting the exit go
// ahead.
void TestMainWindow::exitItemClosesTheWindow() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    f.window.Exit1->trigger();
    f.shell.ServiceEvents();
    QVERIFY(f.shell.EndRequested());
}

// Provides main() with the application object and runs the slots. The class with Q_OBJECT is
// defined in a .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "main_window_test.moc"
