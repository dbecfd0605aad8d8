// The window and the About box with a fallback font wider than the designed ones, as on a
// system where the metric-compatible fonts are missing: no control runs into another, no label
// wraps into the next line's place, and no text is cut.

#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include "shell/client_area.h"
#include "shell/fonts.h"
#include "window_fixture.h"

namespace {

// The controls that lie side by side in `parent`: none may overlap another. A frame around
// others (the sunken frame, the About box's panel) holds them and is left out.
QStringList Overlaps(QWidget& parent) {
    QList<QWidget*> controls;
    for (QWidget* control : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(&parent) && control->objectName() != QStringLiteral("Bevel1"))
            controls << control;
    QStringList overlaps;
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                overlaps << controls[i]->objectName() + " and " + controls[j]->objectName();
    return overlaps;
}

// Every label and check box shows its whole text on as many lines as the design gives it.
QStringList CutTexts(QWidget& parent) {
    QStringList cut;
    for (QLabel* label : parent.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QFontMetrics metrics(label->font());
        const int lines = label->wordWrap() ? label->height() / metrics.lineSpacing() : 1;
        if (metrics.horizontalAdvance(label->text()) > label->contentsRect().width() * lines)
            cut << label->objectName();
        if (label->wordWrap() && label->heightForWidth(label->width()) > label->height())
            cut << label->objectName() + " (wraps into a further line)";
    }
    for (QCheckBox* box : parent.findChildren<QCheckBox*>())
        if (box->sizeHint().width() > box->width())
            cut << box->objectName();
    return cut;
}

#define ExpectNone(list)                                                                                               \
    do {                                                                                                               \
        const QStringList found = (list);                                                                              \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));                                       \
    } while (false)

} // namespace

class TestWiderFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowHolds();
    void aboutBoxHolds();
};

void TestWiderFont::initTestCase() {
    // DejaVu is about a tenth wider than Nimbus Sans and P052, the designed fonts' twins.
    QFont::insertSubstitution(kSansFamily, QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(kHeadingFamily, QStringLiteral("DejaVu Serif"));
    QFont probe = DesignFont(kSansFamily, 15);
    if (!QFontInfo(probe).family().startsWith(QStringLiteral("DejaVu")))
        QSKIP("DejaVu Sans is not installed");
}

void TestWiderFont::mainWindowHolds() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());
    QWidget& client = *f.window.ClientArea();
    ExpectNone(Overlaps(client));
    ExpectNone(CutTexts(client));
}

void TestWiderFont::aboutBoxHolds() {
    TWindowFixture f;
    f.aboutBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.aboutBox));
    ExpectNone(Overlaps(*f.aboutBox.findChild<QWidget*>(QStringLiteral("Panel1"))));
    ExpectNone(CutTexts(f.aboutBox));
}

QTEST_MAIN(TestWiderFont)
#include "wider_font_test.moc"
