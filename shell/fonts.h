#pragma once

// The fonts the window was designed with, and the installed families that stand in for them
// where they are missing, nearest in metrics first.

#include <QFont>
#include <QString>

inline const QString kSansFamily = QStringLiteral("MS Sans Serif");
inline const QString kHeadingFamily = QStringLiteral("Palatino Linotype");

// Tells the toolkit which families to take for the designed ones. Call once, before any window.
void InstallFontSubstitutions();

// A font of the family at a character height in pixels.
QFont DesignFont(const QString& family, int pixelSize);
