/*
 * Moves and shrinks a window until its frame fits the screen's available area; the rectangle
 * arithmetic works on frames, so margins are added before it and taken off after.
 */
#include "shell/window_placement.h"

#include <algorithm>

#include <QScreen>
#include <QWidget>
#include <QWindow>

QRect FitIntoArea(const QRect& frame, const QRect& area) {
    const QSize size = frame.size().boundedTo(area.size());
    // The size is bounded first, so the upper limit never falls below the lower, as std::clamp
    // requires: 600 wide at 500 in an area from 0, 800 wide, moves to 200.
    const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(left, top), size);
}

void FitIntoScreen(QWidget& window, const QMargins& estimate) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    QMargins margins = window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
    if (margins.isNull())
        margins = estimate;
    // A window's position is that of its frame; its size is that of what lies inside the frame.
    const QRect frame(window.pos(), window.size().grownBy(margins));
    const QRect fitted = FitIntoArea(frame, screen->availableGeometry());
    if (fitted.size() != frame.size())
        window.resize(fitted.size().shrunkBy(margins));
    if (fitted.topLeft() != frame.topLeft())
        window.move(fitted.topLeft());
}
