#pragma once

// Where the main window opens: in its designed place and size wherever they fit the screen,
// and otherwise moved in, and made smaller where it must, so that all of its frame (the title
// bar with its close box, the status bar, the window's right edge) lies on the screen.

#include <QMargins>
#include <QRect>

class QWidget;

// The designed frame `frame`, moved and shrunk as little as it takes to lie inside `area`.
QRect FitIntoArea(const QRect& frame, const QRect& area);

// Fits the window's frame into the available area of its screen (without the desktop's panels
// and docks). Before the desktop has drawn a frame, `estimate` stands in for it.
void FitIntoScreen(QWidget& window, const QMargins& estimate);
