#include "shell/screen_centre.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void CentreOnScreen(QWidget& window) {
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active != nullptr ? active->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The desktop draws a frame only once a window is shown; until then the active window's
    // frame, drawn by the same desktop, stands in for it.
    QMargins frame = window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && active != nullptr && active->windowHandle() != nullptr)
        frame = active->windowHandle()->frameMargins();
    const QSize outer = window.size().grownBy(frame);
    const QRect area = screen->geometry();
    // A window's position is that of its frame.
    window.move(area.left() + std::max(0, (area.width() - outer.width()) / 2),
                area.top() + std::max(0, (area.height() - outer.height()) / 2));
}
