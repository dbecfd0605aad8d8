#include "shell/client_area.h"

#include <algorithm>

TClientArea::TClientArea(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void TClientArea::Place(QWidget* control, QRect designed, TAnchor anchor) {
    control->setParent(this);
    placements_.push_back({control, designed, anchor});
    Arrange(placements_.back());
    UpdateMinimum();
}

void TClientArea::PlaceSized(QWidget* control, QPoint designed, TAnchor anchor) {
    control->adjustSize();
    Place(control, QRect(designed, control->size()), anchor);
}

void TClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const TPlacement& placement : placements_)
        Arrange(placement);
}

void TClientArea::Arrange(const TPlacement& placement) const {
    QRect rect = placement.Designed;
    if (placement.Anchor == akBottom)
        rect.translate(0, height() - kDesignHeight);
    placement.Control->setGeometry(rect);
}

// A control anchored to the bottom comes up by as much as the area is shorter than its design;
// it may come up to the lowest control above it that shares some of its columns, and to the top.
void TClientArea::UpdateMinimum() {
    int width = 0;
    int height = 0;
    for (const TPlacement& placement : placements_) {
        const QRect& rect = placement.Designed;
        width = std::max(width, rect.right() + 1);
        height = std::max(height, placement.Anchor == akBottom ? kDesignHeight - rect.top() : rect.bottom() + 1);
        if (placement.Anchor != akBottom)
            continue;
        for (const TPlacement& above : placements_) {
            const QRect& top = above.Designed;
            if (above.Anchor == akTop && top.left() <= rect.right() && rect.left() <= top.right())
                height = std::max(height, kDesignHeight - (rect.top() - top.bottom() - 1));
        }
    }
    setMinimumSize(width, height);
}
