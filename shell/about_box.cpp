/*
 * Builds a fixed-size dialog by hand, with pixel positions instead of layouts, and shows or hides
 * that one instance. The constructor creates the widgets as Qt children, which are destroyed with
 * the box. ShowOnce brings it up, and the OK button's click hides it through Button1Click.
 */
#include "shell/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "shell/fonts.h"
#include "shell/pictures.h"
#include "shell/screen_centre.h"

namespace {

constexpr int kLogoSide = 72;

// The position is relative to the panel, which owns the label. No layout manages it, so it takes
// its size from its text.
QLabel* MakeLabel(QWidget* panel, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Set before any child exists, because the labels inherit this font and are measured with it.
    setFont(DesignFont(kSansFamily, 11));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(298, 216);
    setBackgroundRole(QPalette::Button);
    // The program ends with its main window, whether the box is open or not.
    setAttribute(Qt::WA_QuitOnClose, false);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(118, 180, 75, 25);
    // Enter clicks the default button and so reaches Button1Click, while Escape goes through
    // QDialog's own reject.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);

    // A lowered outer and a raised inner edge, one pixel each: an etched frame.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setGeometry(8, 8, 281, 161);

    Image2 = new QLabel(Panel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(7, 7, kLogoSide, kLogoSide);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Asked for at the label's own 72 by 72 pixels, since the label does not scale its contents.
    Image2->setPixmap(LogoPicture(QSize(kLogoSide, kLogoSide)));

    // The maker as the main window names it.
    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("Institute of Example Sciences"), 98, 20);
    Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("Sequence Laboratory"), 98, 39);
    Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("Sampleton, Utopia"), 98, 59);
    Label4 = new QLabel(QStringLiteral("QUILEM: a random sequence generator       ver 1.1     Jan 2006"), Panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    // Word wrap has to be on by now, so that the height covers every line the text needs at 209
    // pixels.
    Label4->setGeometry(32, 88, 209, Label4->heightForWidth(209));
    Label5 = MakeLabel(Panel1, "Label5", QStringLiteral("The QUILEM authors"), 98, 132);

    Button1->setFocus();
}

void TAboutBox::ShowOnce() {
    if (isVisible())
        return;
    if (!placed_) {
        CentreOnScreen(*this);
        placed_ = true;
    }
    show();
    activateWindow();
    Button1->setFocus();
}

void TAboutBox::Button1Click() {
    hide();
}
