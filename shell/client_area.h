#pragma once

// The main window's client area between the menu bar and the status bar, laid out in pixels
// as it was designed: each control keeps its designed distance from the top edge, or, when it
// is anchored to the bottom, from the bottom edge. The area may get smaller than its design, so
// that the window fits a small screen or a large scale with Start in sight, down to the size at
// which a control would leave it or come up over one above it; below that, the scroll area
// around it shows scroll bars.

#include <vector>

#include <QRect>
#include <QWidget>

enum TAnchor { akTop, akBottom };

class TClientArea : public QWidget {
public:
    static constexpr int kDesignWidth = 816;
    static constexpr int kDesignHeight = 506;

    explicit TClientArea(QWidget* parent = nullptr);

    // Places a control at its designed rectangle (left, top, width, height).
    void Place(QWidget* control, QRect designed, TAnchor anchor);
    // Places a label that sizes itself to its text.
    void PlaceSized(QWidget* control, QPoint designed, TAnchor anchor);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPlacement {
        QWidget* Control;
        QRect Designed;
        TAnchor Anchor;
    };

    void Arrange(const TPlacement& placement) const;
    void UpdateMinimum();

    std::vector<TPlacement> placements_;
};
