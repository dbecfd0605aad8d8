// The About box as Help > Info of the real main window shows it.

#include "shell/about_box.h"

#include <memory>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "shell/fonts.h"
#include "window_fixture.h"

namespace {

enum TEnding { enClickOk, enKey, enCloseBox };

} // namespace

Q_DECLARE_METATYPE(TEnding)

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { f_.reset(); }

    void isAFixedDialogInItsOwnFont();
    void showsTheLogoAndKeepsEveryLabelInsideThePanel();
    void firstShowingIsCentredActiveAndNotModal();
    void secondInfoChangesNothingEvenBehindTheMainWindow();
    void endingAShowing_data();
    void endingAShowing();

private:
    void Info() { f_->window.Info1->trigger(); }

    std::unique_ptr<TWindowFixture> f_;
    TForm1* main_ = nullptr;
    TAboutBox* box_ = nullptr;
};

void TestAboutBox::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
}

// The box is made once beside the main window, as the program does.
void TestAboutBox::init() {
    f_ = std::make_unique<TWindowFixture>();
    QVERIFY(f_->ShowActive());
    main_ = &f_->window;
    box_ = &f_->aboutBox;
}

void TestAboutBox::isAFixedDialogInItsOwnFont() {
    QCOMPARE(box_->windowTitle(), QStringLiteral("About"));
    QCOMPARE(box_->size(), QSize(298, 216));
    QCOMPARE(box_->minimumSize(), box_->maximumSize());
    const Qt::WindowFlags flags = box_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(box_->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(box_->font().pixelSize(), 11);
    // The old family is not on this system: a real one must stand in for it.
    QVERIFY(QFontInfo(box_->font()).family() != QStringLiteral("MS Sans Serif"));
    QCOMPARE(QFontInfo(box_->Label4->font()).pixelSize(), 11);
    QCOMPARE(QFontInfo(box_->Button1->font()).pixelSize(), 11);
}

void TestAboutBox::showsTheLogoAndKeepsEveryLabelInsideThePanel() {
    QCOMPARE(box_->Image2->pixmap().size(), QSize(72, 72));
    QCOMPARE(box_->Label4->text(), QStringLiteral("QUILEM: a random sequence generator       ver 1.1     Jan 2006"));
    QCOMPARE(box_->Label4->width(), 209);
    // Two lines: the heading, then version and date.
    const int line = box_->Label4->fontMetrics().height();
    QVERIFY(box_->Label4->height() > line && box_->Label4->height() < 3 * line);
    // The stand-in font must not push a label out of the panel or onto another.
    const QRect inside = box_->Panel1->contentsRect();
    const QList<QWidget*> pieces{box_->Image2, box_->Label1, box_->Label2, box_->Label3, box_->Label4, box_->Label5};
    for (const QWidget* piece : pieces) {
        QVERIFY2(inside.contains(piece->geometry()), qPrintable(piece->objectName()));
        for (const QWidget* other : pieces)
            QVERIFY2(piece == other || !piece->geometry().intersects(other->geometry()),
                     qPrintable(piece->objectName()));
    }
    QVERIFY(box_->rect().contains(box_->Panel1->geometry()));
    QCOMPARE(box_->Button1->geometry(), QRect(118, 180, 75, 25));
    QVERIFY(box_->Button1->isDefault());
}

void TestAboutBox::firstShowingIsCentredActiveAndNotModal() {
    Info();
    QVERIFY(QTest::qWaitForWindowActive(box_));
    QTRY_COMPARE(QApplication::focusWidget(), box_->Button1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const QRect screen = box_->screen()->geometry();
    const QSize outer = box_->frameGeometry().size();
    QCOMPARE(box_->frameGeometry().topLeft(), QPoint(screen.left() + (screen.width() - outer.width()) / 2,
                                                     screen.top() + (screen.height() - outer.height()) / 2));
    // The main window stays usable beside it.
    QVERIFY(main_->isEnabled());
}

void TestAboutBox::secondInfoChangesNothingEvenBehindTheMainWindow() {
    Info();
    QVERIFY(QTest::qWaitForWindowActive(box_));
    box_->move(30, 40);
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_));

    Info();
    QApplication::processEvents();
    QVERIFY(box_->isVisible());
    QCOMPARE(QApplication::activeWindow(), main_);
    QCOMPARE(box_->pos(), QPoint(30, 40));
}

void TestAboutBox::endingAShowing_data() {
    QTest::addColumn<TEnding>("ending");
    QTest::addColumn<int>("key");

    QTest::newRow("ok_clicked") << enClickOk << 0;
    QTest::newRow("return_presses_ok") << enKey << int(Qt::Key_Return);
    QTest::newRow("keypad_enter_presses_ok") << enKey << int(Qt::Key_Enter);
    QTest::newRow("close_box_hides") << enCloseBox << 0;
    QTest::newRow("escape_hides") << enKey << int(Qt::Key_Escape);
}

// The user moves the box, tries to end the showing, and once it is hidden asks for it again.
void TestAboutBox::endingAShowing() {
    QFETCH(TEnding, ending);
    QFETCH(int, key);

    Info();
    QVERIFY(QTest::qWaitForWindowActive(box_));
    const QPoint moved(40, 50);
    box_->move(moved);

    switch (ending) {
    case enClickOk:
        QTest::mouseClick(box_->Button1, Qt::LeftButton);
        break;
    case enKey:
        QTest::keyClick(box_->windowHandle(), Qt::Key(key));
        break;
    case enCloseBox:
        box_->close();
        break;
    }
    QApplication::processEvents();
    QVERIFY(!box_->isVisible());
    // As the desktop does when a window goes away, and the box must come back from behind.
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_));

    Info();
    QVERIFY(QTest::qWaitForWindowActive(box_));
    QCOMPARE(box_->pos(), moved);
    QTRY_COMPARE(QApplication::focusWidget(), box_->Button1);
}

QTEST_MAIN(TestAboutBox)
#include "about_box_test.moc"
