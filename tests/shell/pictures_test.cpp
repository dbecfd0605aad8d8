/*
 * Checks the pictures built into the program and the functions that prepare them for drawing. The
 * resources are read with QImageReader, which shows the format, size and colours as stored, before
 * any conversion for the screen. The size, transparency and icon functions are then called with
 * small inputs whose results can be worked out by hand. Table-driven tests take their rows from
 * the slot of the same name ending in _data, which Qt Test runs first.
 */
#include "shell/pictures.h"

#include <QImageReader>
#include <QTest>

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void mainIconIs32In16Colours();
    void logoIsA300Jpeg();
    void fittedSize_data();
    void fittedSize();
    void logoDrawnAt78In79By78();
    void menuPicturesAre256ColourBitmapsOnLightGrey_data();
    void menuPicturesAre256ColourBitmapsOnLightGrey();
    void keyColourBecomesTransparent();
    void menuItemPictureIs16By16();
};

void TestPictures::mainIconIs32In16Colours() {
    QImageReader reader(kMainIconResource);
    QCOMPARE(reader.format(), QByteArray("ico"));
    const QImage icon = reader.read();
    // QCOMPARE leaves the test on a mismatch, so the loops below stay inside the picture.
    QCOMPARE(icon.size(), QSize(32, 32));
    // Collects only fully opaque pixels, so that whatever colour lies under the transparent ones
    // is not counted.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                colours.insert(icon.pixel(x, y));
    QVERIFY(colours.size() <= 16);
    // Guards against a blank or two-coloured picture, which would pass the upper limit.
    QVERIFY(colours.size() > 2);
    QVERIFY(!MainIcon().isNull());
}

void TestPictures::logoIsA300Jpeg() {
    QImageReader reader(kLogoResource);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(300, 300));
}

void TestPictures::fittedSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("square_logo_in_the_main_window") << QSize(300, 300) << QSize(79, 78) << QSize(78, 78);
    QTest::newRow("square_logo_in_the_about_box") << QSize(300, 300) << QSize(72, 72) << QSize(72, 72);
    // The width limits here: 600 shrinks to 79, and 300 * 79 / 600 = 39.5 is expected as 39,
    // rounded down.
    QTest::newRow("wide_picture_keeps_its_proportions") << QSize(600, 300) << QSize(79, 78) << QSize(79, 39);
    QTest::newRow("small_picture_is_never_enlarged") << QSize(50, 40) << QSize(79, 78) << QSize(50, 40);
    QTest::newRow("exact_fit") << QSize(79, 78) << QSize(79, 78) << QSize(79, 78);
}

void TestPictures::fittedSize() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, drawn);
    QCOMPARE(FittedSize(picture, box), drawn);
}

void TestPictures::logoDrawnAt78In79By78() {
    QCOMPARE(LogoPicture(QSize(79, 78)).size(), QSize(78, 78));
}

void TestPictures::menuPicturesAre256ColourBitmapsOnLightGrey_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("save") << kSavePictureResource << QSize(27, 34);
    QTest::newRow("exit") << kExitPictureResource << QSize(36, 34);
    QTest::newRow("help") << kHelpPictureResource << QSize(34, 33);
    QTest::newRow("info") << kInfoPictureResource << QSize(44, 44);
}

void TestPictures::menuPicturesAre256ColourBitmapsOnLightGrey() {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QImageReader reader(resource);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage picture = reader.read();
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    QCOMPARE(picture.colorCount(), 256);
    // The bottom left pixel must have the light grey that keyColourBecomesTransparent uses as its
    // background.
    QCOMPARE(picture.pixelColor(0, size.height() - 1), QColor(192, 192, 192));
}

void TestPictures::keyColourBecomesTransparent() {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(192, 192, 192));
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    // One step of red away from the background: only an exact match may become transparent.
    picture.setPixel(2, 1, qRgb(193, 192, 192));
    const QImage result = WithKeyColourTransparent(picture);
    // In a picture two rows high, (0, 1) is the bottom left corner.
    QCOMPARE(qAlpha(result.pixel(0, 1)), 0);
    QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
    QCOMPARE(result.pixel(1, 0), qRgb(255, 0, 0));
    QCOMPARE(result.pixel(2, 1), qRgb(193, 192, 192));
}

void TestPictures::menuItemPictureIs16By16() {
    const QIcon icon = MenuItemPicture(kExitPictureResource);
    const QImage picture = icon.pixmap(16, 16).toImage();
    QCOMPARE(picture.size(), QSize(16, 16));
    // The corner has the key colour in the resource, so it must still be transparent after scaling
    // to 16 by 16.
    QCOMPARE(qAlpha(picture.pixel(0, 15)), 0);
    QCOMPARE(qAlpha(picture.pixel(5, 8)), 255); // the door
}

QTEST_MAIN(TestPictures)
#include "pictures_test.moc"
