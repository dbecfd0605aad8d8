/*
 * Prepares the program's icons and logo from image resources, scaling them and making a menu
 * picture's background transparent.
 */
#include "shell/pictures.h"

#include <algorithm>

QIcon MainIcon() {
    return QIcon(kMainIconResource);
}

// Never enlarges: 200 x 100 in a 50 x 50 box gives 50 x 25.
QSize FittedSize(QSize picture, QSize box) {
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio);
}

QPixmap LogoPicture(QSize box) {
    const QImage logo(kLogoResource);
    return QPixmap::fromImage(
        logo.scaled(FittedSize(logo.size(), box), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage WithKeyColourTransparent(const QImage& picture) {
    // The loop below needs this format: one QRgb per pixel, with alpha.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    // The bottom left pixel sets the key; equal pixels inside the drawing turn transparent too.
    const QRgb key = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        std::replace(line, line + result.width(), key, qRgba(0, 0, 0, 0));
    }
    return result;
}

QIcon MenuItemPicture(const QString& resource) {
    const QImage picture = WithKeyColourTransparent(QImage(resource));
    return QIcon(QPixmap::fromImage(picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
