#pragma once

// Where the program's own windows open: centred on the screen, as a dialog of the desktop does.

class QWidget;

// Moves the window so that its outer frame is centred on the screen of the active window (the
// primary screen while none is active), but never past that screen's top or left edge: a
// window larger than the screen keeps its title bar and its left side in view.
void CentreOnScreen(QWidget& window);
