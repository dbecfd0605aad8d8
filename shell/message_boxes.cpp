#include "shell/message_boxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "shell/application_shell.h"

namespace {

QMessageBox::Icon IconOf(TBoxKind kind) {
    switch (kind) {
    case bkInformation:
        return QMessageBox::Information;
    case bkConfirmation:
        return QMessageBox::Question;
    case bkError:
        return QMessageBox::Critical;
    case bkPlain:
        break;
    }
    return QMessageBox::NoIcon;
}

// One box. It tells a button from a close without a button, which QMessageBox itself reports
// as its escape button.
class TBox : public QMessageBox {
public:
    TBox(TBoxKind kind, const QString& title, const QString& text) {
        setWindowTitle(title);
        setTextFormat(Qt::PlainText);
        setText(text);
        setIcon(IconOf(kind));
        setWindowModality(Qt::ApplicationModal);
        if (kind == bkConfirmation) {
            yes_ = addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
            QAbstractButton* no = addButton(QStringLiteral("&No"), QMessageBox::NoRole);
            setDefaultButton(static_cast<QPushButton*>(yes_));
            setEscapeButton(no);
        } else {
            yes_ = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            setDefaultButton(static_cast<QPushButton*>(yes_));
            setEscapeButton(yes_);
        }
    }

    void CloseByItself() {
        if (closedWithoutButton_ || !isVisible())
            return;
        closedWithoutButton_ = true;
        done(QDialog::Rejected);
    }

    TConfirmAnswer Answer() const {
        if (closedWithoutButton_ || clickedButton() == nullptr)
            return caClosed;
        return clickedButton() == yes_ ? caYes : caNo;
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // lays the box out
        const QWidget* active = QApplication::activeWindow();
        QScreen* screen = active != nullptr ? active->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr)
            move(screen->availableGeometry().center() - rect().center());
    }

    // The title bar's close button and Alt+F4: no button, so neither Yes nor No.
    void closeEvent(QCloseEvent* event) override {
        if (clickedButton() == nullptr)
            closedWithoutButton_ = true;
        QDialog::closeEvent(event);
    }

private:
    QAbstractButton* yes_ = nullptr;
    bool closedWithoutButton_ = false;
};

} // namespace

TConfirmAnswer TQtMessageBoxes::Show(TBoxKind kind, const QString& title, const QString& text) {
    TBox box(kind, title, text);
    // The error box is the system's kind of box in the original desktop: the end of the
    // program does not close it.
    if (kind != bkError) {
        QObject::connect(&shell_, &TApplicationShell::EndFlagSet, &box, &TBox::CloseByItself);
        if (shell_.EndRequested())
            QMetaObject::invokeMethod(&box, &TBox::CloseByItself, Qt::QueuedConnection);
    }
    // The window that was active gets the focus back when the box closes, whether or not
    // the window system sees to it.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    box.exec();
    if (previous != nullptr && previous->isVisible())
        previous->activateWindow();
    return box.Answer();
}
