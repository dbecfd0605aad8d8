// One session as a user would go through it by hand: File > Save from the keyboard, the values
// typed into the fields, Start with the mouse.

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include "shell/fonts.h"
#include "window_fixture.h"

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontSubstitutions(); }
    void chooseAFileSetTheValuesAndStart();
};

void TestEndToEnd::chooseAFileSetTheValuesAndStart() {
    TWindowFixture f;
    QVERIFY(f.ShowActive());

    // File > Save: Alt+F opens the menu, S picks Save, and the dialog is answered with "seq".
    f.window.ApriFileScrittura->SetNextFileName(f.PathOf(QStringLiteral("seq")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(f.window.File1->isVisible());
    QTest::keyClick(f.window.File1, Qt::Key_S);
    QTRY_VERIFY(!f.window.File1->isVisible());
    QCOMPARE(f.window.OutputFileName(), f.PathOf(QStringLiteral("seq")));

    TypeInto(f.window.Edit_a, QStringLiteral("40"));
    TypeInto(f.window.Edit_c, QStringLiteral("30"));
    TypeInto(f.window.Edit_g, QStringLiteral("20"));
    TypeInto(f.window.Edit_t, QStringLiteral("20"));
    TypeInto(f.window.Edit1, QStringLiteral("1000"));
    TypeInto(f.window.Edit2, QStringLiteral("3"));
    QTest::mouseClick(f.window.Button1, Qt::LeftButton);

    QCOMPARE(f.boxes.Texts(), QStringList({"Sum of per cent values is higher than 100%", "End."}));
    const QStringList fields = {f.window.Edit_a->text(), f.window.Edit_c->text(), f.window.Edit_g->text(),
                                f.window.Edit_t->text()};
    QCOMPARE(fields, QStringList({"30", "30", "20", "20"}));
    const QString file = QString::fromLatin1(f.FileBytes(QStringLiteral("seq.txt")));
    static const QRegularExpression threeRecords(
        QStringLiteral("^>1\r\n[acgt]{1000}\r\n\r\n>2\r\n[acgt]{1000}\r\n\r\n>3\r\n[acgt]{1000}\r\n\r\n$"));
    QVERIFY2(threeRecords.match(file).hasMatch(), qPrintable(file.left(80)));
    QCOMPARE(f.window.StatusText(), QStringLiteral("Ready"));
}

QTEST_MAIN(TestEndToEnd)
#include "end_to_end_test.moc"
