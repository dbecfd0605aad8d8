#include "shell/edit_box.h"

#include <QApplication>
#include <QFocusEvent>

namespace {

bool MovesToAnotherControl(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false; // another window, a popup menu, the menu bar by keyboard
    }
}

} // namespace

void TEditBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The toolkit names the new focus widget before it tells the old one that it lost it.
    const QWidget* next = QApplication::focusWidget();
    if (MovesToAnotherControl(event->reason()) && next != nullptr && next != this && next->window() == window())
        emit Left(event->reason());
}
