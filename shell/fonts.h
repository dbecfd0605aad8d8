#pragma once

// The fonts the window was designed with, and the installed families that stand in for them
// where they are missing, nearest in metrics first.

#include <QFont>
#include <QString>
#include <QWidget>

inline const QString kSansFamily = QStringLiteral("MS Sans Serif");
inline const QString kHeadingFamily = QStringLiteral("Palatino Linotype");

// Tells the toolkit which families to take for the designed ones. Call once, before any window.
void InstallFontSubstitutions();

// A font of the family at a character height in pixels.
QFont DesignFont(const QString& family, int pixelSize);

// Makes the control's font a pixel smaller at a time until the control's natural width fits
// `width`. With the designed fonts' stand-ins nothing changes; a wider fallback font (where
// they are not installed) then keeps each text in its designed room, on its designed lines.
void FitToWidth(QWidget& control, int width);
