#include "shell/client_area.h"

TClientArea::TClientArea(QWidget* parent) : QWidget(parent) {
    setMinimumSize(kDesignWidth, kDesignHeight);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void TClientArea::Place(QWidget* control, QRect designed, TAnchor anchor) {
    control->setParent(this);
    placements_.push_back({control, designed, anchor});
    Arrange(placements_.back());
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
