#include "shell/message_boxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

#include "shell/end_flag.h"
#include "shell/screen_centre.h"

namespace {

// What a title bar takes besides its text: the window menu's icon, the close button and the
// margins around them.
constexpr int kTitleBarRoom = 100;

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
        if (auto* buttons = findChild<QDialogButtonBox*>())
            buttons->setCenterButtons(true);
        KeepTitleVisible(title);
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
        CentreOnScreen(*this);
    }

    // The title bar's close button and Alt+F4: no button, so neither Yes nor No.
    void closeEvent(QCloseEvent* event) override {
        if (clickedButton() == nullptr)
            closedWithoutButton_ = true;
        QDialog::closeEvent(event);
    }

private:
    // A box as narrow as "End." would cut its own title short in the title bar. The box sizes
    // itself to its layout, so a spacer across the layout sets the least width: the title in
    // the title bar's font, with room for the window menu and the close button.
    void KeepTitleVisible(const QString& title) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (grid == nullptr)
            return;
        const int titleWidth = QFontMetrics(QApplication::font("QWorkspaceTitleBar")).horizontalAdvance(title);
        grid->addItem(new QSpacerItem(titleWidth + kTitleBarRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }

    QAbstractButton* yes_ = nullptr;
    bool closedWithoutButton_ = false;
};

} // namespace

TConfirmAnswer TQtMessageBoxes::Show(TBoxKind kind, const QString& title, const QString& text) {
    TBox box(kind, title, text);
    // The error box reports a failure the user has still to read: the end of the program does
    // not close it.
    if (kind != bkError) {
        QObject::connect(&end_, &TEndFlag::Raised, &box, &TBox::CloseByItself);
        if (end_.IsSet())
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
