#pragma once

// Drives the real QMessageBox: whenever a message box is open and active, the driver records
// it and carries out the next action of its script (a key, or a close by the title bar). It
// polls from a timer, as a user would act, from inside the box's own event loop.

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

struct TSeenBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon;
    QStringList Buttons;
    QString DefaultButton;
    QString FocusedButton;
    Qt::WindowModality Modality;
    QPoint Centre;
    int Width = 0;
    // The middle of the buttons together, from the box's left edge.
    int ButtonsMiddle = 0;
};

class TBoxDriver {
public:
    // An action on the open box; returns false when the box is to be left alone this time.
    using TAction = std::function<bool(QMessageBox&)>;

    static TAction Key(Qt::Key key) {
        return [key](QMessageBox& box) {
            QWidget* target = QApplication::focusWidget();
            if (target == nullptr || target->window() != &box)
                target = &box;
            QTest::keyClick(target, key);
            return true;
        };
    }

    // The close button of the title bar, or Alt+F4: the window system asks the window to close.
    static TAction CloseByTitleBar() {
        return [](QMessageBox& box) {
            box.windowHandle()->close();
            return true;
        };
    }

    TBoxDriver() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    std::deque<TAction> Script;
    std::vector<TSeenBox> Seen;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || !box->isActiveWindow())
            return;
        if (box != current_) {
            current_ = box;
            acted_ = false;
            Seen.push_back(Describe(*box));
        }
        // A box that has had its action may take a moment to close (an animated click).
        if (acted_ || Script.empty())
            return;
        TAction action = Script.front();
        if (action(*box)) {
            Script.pop_front();
            acted_ = true;
        }
    }

    static TSeenBox Describe(QMessageBox& box) {
        TSeenBox seen{box.windowTitle(),           box.text(), box.icon(), {}, {}, {}, box.windowModality(),
                      box.frameGeometry().center()};
        // Left to right as the box lays them out.
        const QList<QAbstractButton*> buttons = box.buttons();
        std::vector<QAbstractButton*> ordered(buttons.begin(), buttons.end());
        std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        seen.Buttons.clear();
        for (QAbstractButton* button : ordered)
            seen.Buttons << button->text();
        seen.Width = box.width();
        if (!ordered.empty()) {
            const int left = ordered.front()->mapTo(&box, QPoint(0, 0)).x();
            const int right = ordered.back()->mapTo(&box, QPoint(ordered.back()->width(), 0)).x();
            seen.ButtonsMiddle = (left + right) / 2;
        }
        if (box.defaultButton() != nullptr)
            seen.DefaultButton = box.defaultButton()->text();
        if (auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
            seen.FocusedButton = focused->text();
        return seen;
    }

    QTimer timer_;
    QPointer<QMessageBox> current_;
    bool acted_ = false;
};
