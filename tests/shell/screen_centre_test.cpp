/*
 * Checks where CentreOnScreen puts a window of a given size: a small one in the middle of the
 * primary screen, one larger than the screen at the screen's top-left corner.
 */
#include "shell/screen_centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

class TestScreenCentre : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
};

void TestScreenCentre::placement_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("centred");
    QTest::newRow("smaller_window_is_centred") << QSize(298, 216) << true;
    QTest::newRow("window_larger_than_the_screen_keeps_its_top_left_in_view") << QSize(5000, 4000) << false;
}

void TestScreenCentre::placement() {
    QFETCH(QSize, size);
    QFETCH(bool, centred);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    window.resize(size);
    CentreOnScreen(window);
    // The halves are integer divisions: on a 1920 x 1080 screen at 0,0 the 298 x 216 window
    // belongs at 811,432. Centring 5000 x 4000 there would give negative coordinates.
    const QPoint expected = centred ? QPoint(screen.left() + (screen.width() - size.width()) / 2,
                                             screen.top() + (screen.height() - size.height()) / 2)
                                    : screen.topLeft();
    QCOMPARE(window.pos(), expected);
}

QTEST_MAIN(TestScreenCentre)
#include "screen_centre_test.moc"
