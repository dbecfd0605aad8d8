// Draws the program's own pictures once and writes them as the resource files that the program
// loads: draw_pictures DIR. The files are committed; run this again only to change a picture.
//
//   MAINICON.ico   32 x 32, 16 colours, with a transparency mask
//   logo.jpg       300 x 300 colour JPEG
//   save.bmp, exit.bmp, help.bmp, info.bmp
//                  256-colour bitmaps whose bottom-left pixel is light grey (192, 192, 192)
//
// draw_pictures --icons DIR writes the same main icon, smoothed, at the sizes of the desktop's
// icon theme, as DIR/NxN/apps/NAME.png for menus and docks (share/icons/hicolor in the tree).

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr QRgb kKeyGrey = 0xffc0c0c0;

// The 16 colours of the standard VGA palette, in their usual order.
constexpr std::array<QRgb, 16> kVga = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                                       0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                                       0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
enum {
    vgaBlack = 0,
    vgaMaroon = 1,
    vgaGreen = 2,
    vgaNavy = 4,
    vgaTeal = 6,
    vgaSilver = 7,
    vgaGrey = 8,
    vgaRed = 9,
    vgaLime = 10,
    vgaYellow = 11,
    vgaBlue = 12,
    vgaAqua = 14,
    vgaWhite = 15
};

// The nucleotide colours: a, c, g, t.
constexpr std::array<int, 4> kBaseColours = {vgaLime, vgaBlue, vgaYellow, vgaRed};

// A double helix standing upright in `area`: two strands, and rungs in the four base colours.
void DrawHelix(QPainter& painter, const QRectF& area, double turns, double strandWidth, double rungWidth,
               const QColor& front, const QColor& back, const std::array<QColor, 4>& bases, int rungs) {
    const double cx = area.center().x();
    const double amplitude = area.width() / 2 - strandWidth / 2;
    auto x = [&](double y, double sign) {
        const double phase = (y - area.top()) / area.height() * 2 * std::numbers::pi * turns;
        return cx + sign * amplitude * std::sin(phase);
    };
    auto depth = [&](double y) { return std::cos((y - area.top()) / area.height() * 2 * std::numbers::pi * turns); };
    // Back halves of both strands, then the rungs, then the front halves.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) {
            for (int i = 0; i < rungs; ++i) {
                const double y = area.top() + (i + 0.5) * area.height() / rungs;
                painter.setPen(QPen(bases[static_cast<std::size_t>(i % 4)], rungWidth, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(QPointF(x(y, 1), y), QPointF(x(y, -1), y));
            }
            continue;
        }
        for (double sign : {1.0, -1.0}) {
            const double step = 0.5;
            for (double y = area.top(); y < area.bottom(); y += step) {
                const bool inFront = sign * depth(y) > 0;
                if (inFront != (pass == 2))
                    continue;
                painter.setPen(QPen(sign > 0 ? front : back, strandWidth, Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(QPointF(x(y, sign), y), QPointF(x(y + step, sign), y + step));
            }
        }
    }
}

// Writes a 32 x 32 icon in 16 colours (4 bits a pixel) with its AND mask, as an .ico file.
bool WriteIcon16(const QImage& argb, const QString& path) {
    const int size = 32;
    QByteArray data;
    auto put16 = [&](std::uint16_t v) { data.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](std::uint32_t v) {
        put16(std::uint16_t(v & 0xffff));
        put16(std::uint16_t(v >> 16));
    };
    const std::uint32_t xorBytes = size * size / 2;
    const std::uint32_t andBytes = size * 4; // 32 bits a row, already a multiple of 4 bytes
    const std::uint32_t imageBytes = 40 + 16 * 4 + xorBytes + andBytes;
    put16(0);
    put16(1);
    put16(1); // ICONDIR: icon, one image
    data.append(char(size)).append(char(size)).append(char(16)).append(char(0));
    put16(1);
    put16(4);
    put32(imageBytes);
    put32(6 + 16); // ICONDIRENTRY
    put32(40);
    put32(size);
    put32(size * 2);
    put16(1);
    put16(4); // BITMAPINFOHEADER
    put32(0);
    put32(xorBytes + andBytes);
    put32(0);
    put32(0);
    put32(16);
    put32(0);
    for (QRgb c : kVga) {
        data.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    auto index = [&](QRgb c) {
        for (std::size_t i = 0; i < kVga.size(); ++i)
            if ((kVga[i] & 0xffffff) == (c & 0xffffff))
                return int(i);
        std::fprintf(stderr, "colour %08x is not in the 16-colour palette\n", c);
        std::exit(1);
    };
    for (int y = size - 1; y >= 0; --y) // rows bottom up
        for (int x = 0; x < size; x += 2) {
            auto nibble = [&](int px) { return qAlpha(argb.pixel(px, y)) < 128 ? 0 : index(argb.pixel(px, y)); };
            data.append(char((nibble(x) << 4) | nibble(x + 1)));
        }
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; x += 8) {
            int bits = 0;
            for (int b = 0; b < 8; ++b)
                if (qAlpha(argb.pixel(x + b, y)) < 128)
                    bits |= 0x80 >> b;
            data.append(char(bits));
        }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QImage MainIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A navy disc with a white rim, and the helix on it.
    painter.setPen(QPen(QColor(kVga[vgaWhite]), 1));
    painter.setBrush(QColor(kVga[vgaNavy]));
    painter.drawEllipse(QRect(0, 0, 31, 31));
    DrawHelix(painter, QRectF(8, 4, 16, 24), 1.0, 3, 2, QColor(kVga[vgaAqua]), QColor(kVga[vgaTeal]),
              {QColor(kVga[kBaseColours[0]]), QColor(kVga[kBaseColours[1]]), QColor(kVga[kBaseColours[2]]),
               QColor(kVga[kBaseColours[3]])},
              7);
    return image;
}

// The main icon's disc and helix at `size` pixels, smoothed, in full colour.
QImage DesktopIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = size / 32.0;
    painter.scale(scale, scale);
    painter.setPen(QPen(QColor(kVga[vgaWhite]), 1));
    painter.setBrush(QColor(kVga[vgaNavy]));
    painter.drawEllipse(QRectF(0.5, 0.5, 31, 31));
    DrawHelix(painter, QRectF(8, 4, 16, 24), 1.0, 3, 2, QColor(kVga[vgaAqua]), QColor(kVga[vgaTeal]),
              {QColor(kVga[kBaseColours[0]]), QColor(kVga[kBaseColours[1]]), QColor(kVga[kBaseColours[2]]),
               QColor(kVga[kBaseColours[3]])},
              size < 32 ? 5 : 7);
    return image;
}

QImage Logo() {
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sky(QPointF(150, 120), 210);
    sky.setColorAt(0, QColor(250, 252, 255));
    sky.setColorAt(1, QColor(150, 185, 225));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(QColor(20, 40, 110), 8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6, 6, 288, 288), 28, 28);
    DrawHelix(painter, QRectF(95, 28, 110, 200), 1.5, 16, 9, QColor(25, 45, 140), QColor(90, 110, 190),
              {QColor(40, 170, 60), QColor(40, 90, 220), QColor(240, 190, 20), QColor(215, 40, 40)}, 13);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(46);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 40, 110));
    painter.drawText(QRectF(0, 226, 300, 60), Qt::AlignCenter, QStringLiteral("QUILEM"));
    return image;
}

// A menu picture on the light grey that is drawn transparent, with hard edges so that the grey
// stays exact.
QImage MenuPicture(int width, int height, void (*draw)(QPainter&)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kKeyGrey);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    draw(painter);
    painter.end();
    // The colours in the order they are first met, row by row, so that the table keeps one order
    // from one drawing to the next; then a full table of 256 entries, so that it is a 256-colour
    // bitmap however few it uses.
    QList<QRgb> table;
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y);
            qsizetype index = table.indexOf(colour);
            if (index < 0) {
                table.append(colour);
                index = table.size() - 1;
            }
            indexed.scanLine(y)[x] = static_cast<uchar>(index);
        }
    for (int level = 0; table.size() < 256; ++level)
        table.append(qRgb(level, level, level));
    indexed.setColorTable(table);
    return indexed;
}

QFont PictureFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void DrawSave(QPainter& p) { // a diskette, 27 x 34
    p.setPen(QColor(kVga[vgaBlack]));
    p.setBrush(QColor(kVga[vgaNavy]));
    p.drawRect(1, 4, 24, 26);
    p.setBrush(QColor(kVga[vgaSilver]).lighter(115));
    p.drawRect(6, 4, 14, 9);
    p.setBrush(QColor(kVga[vgaNavy]));
    p.drawRect(15, 6, 3, 5);
    p.setBrush(QColor(kVga[vgaWhite]));
    p.drawRect(4, 17, 18, 12);
    p.setPen(QColor(kVga[vgaBlue]));
    for (int y = 20; y <= 26; y += 3)
        p.drawLine(6, y, 19, y);
}

void DrawExit(QPainter& p) { // an open door and an arrow leaving it, 36 x 34
    p.setPen(QColor(kVga[vgaBlack]));
    p.setBrush(QColor(kVga[vgaGrey]));
    p.drawRect(3, 3, 16, 27);
    p.setBrush(QColor(kVga[vgaBlack]));
    p.drawRect(6, 6, 10, 24);
    p.setBrush(QColor(kVga[vgaMaroon]));
    p.drawPolygon(QPolygon({QPoint(6, 6), QPoint(13, 9), QPoint(13, 32), QPoint(6, 30)}));
    p.setBrush(QColor(kVga[vgaYellow]));
    p.drawRect(11, 19, 1, 2);
    p.setBrush(QColor(kVga[vgaGreen]));
    p.drawPolygon(QPolygon({QPoint(17, 14), QPoint(25, 14), QPoint(25, 9), QPoint(34, 17), QPoint(25, 25),
                            QPoint(25, 20), QPoint(17, 20)}));
}

void DrawHelp(QPainter& p) { // a question mark on a blue disc, 34 x 33
    p.setPen(QColor(kVga[vgaNavy]));
    p.setBrush(QColor(kVga[vgaBlue]));
    p.drawEllipse(1, 1, 31, 30);
    p.setPen(QColor(kVga[vgaWhite]));
    p.setFont(PictureFont(24));
    p.drawText(QRect(1, 1, 32, 31), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawInfo(QPainter& p) { // an "i" on a teal disc, 44 x 44
    p.setPen(QColor(kVga[vgaNavy]));
    p.setBrush(QColor(kVga[vgaTeal]));
    p.drawEllipse(2, 2, 39, 39);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kVga[vgaWhite]));
    p.drawEllipse(18, 8, 8, 8);
    p.drawRect(18, 18, 8, 17);
    p.drawRect(15, 18, 4, 3);
    p.drawRect(15, 32, 14, 3);
}

bool Save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

bool WriteDesktopIcons(const QString& dir) {
    bool ok = true;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = dir + QStringLiteral("%1x%1/apps/").arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
            return false;
        }
        ok = Save(DesktopIcon(size), folder + QStringLiteral("org.quilem.Quilem.png"), "PNG") && ok;
    }
    return ok;
}

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--icons")
        return WriteDesktopIcons(QString::fromLocal8Bit(argv[2]) + u'/') ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures DIR | draw_pictures --icons DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + u'/';
    bool ok = WriteIcon16(MainIcon(), dir + QStringLiteral("MAINICON.ico"));
    ok = Save(Logo(), dir + QStringLiteral("logo.jpg"), "JPG", 90) && ok;
    ok = Save(MenuPicture(27, 34, DrawSave), dir + QStringLiteral("save.bmp"), "BMP") && ok;
    ok = Save(MenuPicture(36, 34, DrawExit), dir + QStringLiteral("exit.bmp"), "BMP") && ok;
    ok = Save(MenuPicture(34, 33, DrawHelp), dir + QStringLiteral("help.bmp"), "BMP") && ok;
    ok = Save(MenuPicture(44, 44, DrawInfo), dir + QStringLiteral("info.bmp"), "BMP") && ok;
    return ok ? 0 : 1;
}
