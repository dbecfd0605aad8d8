#include "shell/fonts.h"

#include <QStringList>

void InstallFontSubstitutions() {
    // Nimbus Sans and Liberation Sans keep Helvetica's and Arial's widths, which the sans of the
    // design follows closely; P052 and URW Palladio are Palatino's metric twins.
    const QStringList sans = {QStringLiteral("Microsoft Sans Serif"),
                              QStringLiteral("Nimbus Sans"),
                              QStringLiteral("Liberation Sans"),
                              QStringLiteral("Arial"),
                              QStringLiteral("Helvetica"),
                              QStringLiteral("DejaVu Sans")};
    const QStringList heading = {QStringLiteral("P052"), QStringLiteral("URW Palladio L"), QStringLiteral("Palatino"),
                                 QStringLiteral("TeX Gyre Pagella"), QStringLiteral("DejaVu Serif")};
    QFont::insertSubstitutions(kSansFamily, sans);
    QFont::insertSubstitutions(kHeadingFamily, heading);
}

QFont DesignFont(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void FitToWidth(QWidget& control, int width) {
    // Small enough to stay readable; below it a cut text is the lesser harm.
    constexpr int kSmallest = 8;
    QFont font = control.font();
    while (control.sizeHint().width() > width && font.pixelSize() > kSmallest) {
        font.setPixelSize(font.pixelSize() - 1);
        control.setFont(font);
    }
}
