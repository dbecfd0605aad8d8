// Where the main window opens: the rule alone, and the real window on the screen the test runs
// on (CTest runs it on a desktop screen, and on 1600 x 1000 at twice the scale).

#include "shell/window_placement.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "shell/edit_box.h"
#include "window_fixture.h"

namespace {

// The top-left corner of the frame, not of the client area, since it is compared with pos().
constexpr QPoint kDesignedPosition{427, 391};

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void fitIntoArea_data();
    void fitIntoArea();
    void mainWindowOpensInsideTheAvailableArea();
    void mainWindowKeepsItsDesignWhereItFits();
    void everyControlIsInSightWithoutScrolling();
};

// Each row gives a window frame, the area it must lie in, and the expected result; rectangles are
// x, y, width, height.
void TestWindowPlacement::fitIntoArea_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("fitted");
    const QRect desktop(0, 0, 1920, 1050);
    QTest::newRow("fits_and_stays") << QRect(427, 391, 824, 593) << desktop << QRect(427, 391, 824, 593);
    // The frame would end at 391 + 593 = 984, below 740, so y becomes 740 - 593 = 147. x stays,
    // because 427 + 824 = 1251 is within 1366.
    QTest::newRow("too_low_moves_up") << QRect(427, 391, 824, 593) << QRect(0, 0, 1366, 740)
                                      << QRect(427, 147, 824, 593);
    // 900 + 824 = 1724 passes the right edge at 1280, so x becomes 1280 - 824 = 456.
    QTest::newRow("too_far_right_moves_left")
        << QRect(900, 10, 824, 593) << QRect(0, 0, 1280, 1024) << QRect(456, 10, 824, 593);
    // The area starts at y = 32, so a frame at y = 0 would lie partly under the panel.
    QTest::newRow("panel_on_top_moves_down")
        << QRect(427, 0, 824, 593) << QRect(0, 32, 1920, 1048) << QRect(427, 32, 824, 593);
    // Neither 1632 x 1116 side fits, so the frame takes the area's size and its corner.
    QTest::newRow("larger_than_the_area_shrinks_into_it")
        << QRect(1, 20, 1632, 1116) << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1600, 1000);
    // The area does not start at 0: x = 427 lies left of it and is raised to 1920, while y becomes
    // 800 - 593 = 207.
    QTest::newRow("second_screen_to_the_right")
        << QRect(427, 391, 824, 593) << QRect(1920, 0, 1280, 800) << QRect(1920, 207, 824, 593);
}

void TestWindowPlacement::fitIntoArea() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(FitIntoArea(frame, area), fitted);
}

// All of the frame on the screen: the title bar with its close box, Start's column, the status bar.
void TestWindowPlacement::mainWindowOpensInsideTheAvailableArea() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    // The available geometry leaves out panels and docks where the platform reports them, so it
    // can be smaller than the screen.
    const QRect area = f.window.screen()->availableGeometry();
    QVERIFY2(area.contains(f.window.frameGeometry()), qPrintable(QStringLiteral("frame %1,%2 %3x%4 in %5x%6")
                                                                     .arg(f.window.frameGeometry().x())
                                                                     .arg(f.window.frameGeometry().y())
                                                                     .arg(f.window.frameGeometry().width())
                                                                     .arg(f.window.frameGeometry().height())
                                                                     .arg(area.width())
                                                                     .arg(area.height())));
    // bottomRight() of a QRect is its last pixel inside, so a status bar that ends flush with the
    // area still passes.
    QVERIFY(area.contains(f.window.StatusBar1->mapToGlobal(f.window.StatusBar1->rect().bottomRight())));
}

void TestWindowPlacement::mainWindowKeepsItsDesignWhereItFits() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    const QRect area = f.window.screen()->availableGeometry();
    // DesignedSize() is without the title bar and borders, so the margins are added to get the
    // whole frame. They come from the native window, which exists only once the window has been
    // shown.
    const QRect designed(kDesignedPosition, f.window.DesignedSize().grownBy(f.window.windowHandle()->frameMargins()));
    if (!area.contains(designed))
        QSKIP("the designed place does not fit this screen");
    // pos() includes the frame and size() does not, so each is compared with a value of its own
    // kind.
    QCOMPARE(f.window.pos(), kDesignedPosition);
    QCOMPARE(f.window.size(), f.window.DesignedSize());
}

// However large the scale, the window fits and shows Start and every field without scroll bars,
// and no control covers another.
void TestWindowPlacement::everyControlIsInSightWithoutScrolling() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QVERIFY(f.window.screen()->availableGeometry().contains(f.window.frameGeometry()));
    QVERIFY(!f.window.ScrollArea()->horizontalScrollBar()->isVisible());
    QVERIFY(!f.window.ScrollArea()->verticalScrollBar()->isVisible());
    // In the viewport's own coordinates, which is why each control is mapped to the viewport
    // before the comparison.
    const QRect inSight = f.window.ScrollArea()->viewport()->rect();
    const QList<QWidget*> controls = {f.window.Button1, f.window.Edit1,  f.window.Edit2,  f.window.Edit_a,
                                      f.window.Edit_c,  f.window.Edit_g, f.window.Edit_t, f.window.rna,
                                      f.window.Label1,  f.window.Label2, f.window.Label6, f.window.Label7,
                                      f.window.Label10, f.window.Image2};
    for (QWidget* control : controls) {
        const QRect shown(control->mapTo(f.window.ScrollArea()->viewport(), QPoint(0, 0)), control->size());
        QVERIFY2(inSight.contains(shown), qPrintable(control->objectName()));
        // geometry() is relative to a widget's parent, so this comparison needs the listed
        // controls to share one parent. A control always intersects itself and is passed over.
        for (QWidget* other : controls)
            QVERIFY2(other == control || !control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + " covers " + other->objectName()));
    }
}

QTEST_MAIN(TestWindowPlacement)
#include "window_placement_test.moc"
