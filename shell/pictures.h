#pragma once

// The program's pictures, kept as resources: the application icon MAINICON (32 x 32 in 16
// colours), the logo (a 300 x 300 JPEG) and the four menu pictures (256-colour bitmaps whose
// bottom-left pixel gives the colour drawn transparent).

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

inline const QString kMainIconResource = QStringLiteral(":/pictures/MAINICON");
inline const QString kLogoResource = QStringLiteral(":/pictures/logo.jpg");
inline const QString kSavePictureResource = QStringLiteral(":/pictures/save.bmp");
inline const QString kExitPictureResource = QStringLiteral(":/pictures/exit.bmp");
inline const QString kHelpPictureResource = QStringLiteral(":/pictures/help.bmp");
inline const QString kInfoPictureResource = QStringLiteral(":/pictures/info.bmp");

QIcon MainIcon();

// The size a picture is drawn at in a box: reduced in proportion until it fits, never enlarged.
QSize FittedSize(QSize picture, QSize box);

// The logo reduced to fit the box.
QPixmap LogoPicture(QSize box);

// Every pixel of the bottom-left pixel's colour made transparent.
QImage WithKeyColourTransparent(const QImage& picture);

// A menu item's picture: the key colour transparent, scaled into 16 x 16 whatever its
// proportions.
QIcon MenuItemPicture(const QString& resource);
