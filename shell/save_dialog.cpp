#include "shell/save_dialog.h"

#include <utility>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {

const QString kTextFilter = QStringLiteral("Text (*.txt)");
const QString kAllFilter = QStringLiteral("All (*)");

} // namespace

TSaveDialog::TSaveDialog(QWidget* owner) : QObject(owner), owner_(owner), filter_(kTextFilter) {}

bool TSaveDialog::Execute() {
    if (next_) {
        const std::optional<QString> answer = std::exchange(next_, std::nullopt);
        if (answer->isNull())
            return false;
        Accept(*answer);
        return true;
    }

    // A fresh dialog for each showing, set up from what the last one left: Qt's dialog cannot
    // be made to show an empty name box again once it has held a name.
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The same dialog everywhere, and the Save command asks about overwriting, not the dialog.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({kTextFilter, kAllFilter});
    dialog.selectNameFilter(filter_);
    if (!folder_.isEmpty())
        dialog.setDirectory(folder_);
    if (size_.isValid())
        dialog.resize(size_);
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    folder_ = dialog.directory().absolutePath();
    size_ = dialog.size();
    if (!accepted)
        return false;
    filter_ = dialog.selectedNameFilter();
    Accept(dialog.selectedFiles().constFirst());
    return true;
}

void TSaveDialog::Accept(const QString& name) {
    const QFileInfo chosen(name);
    fileName_ = chosen.absoluteFilePath();
    folder_ = chosen.absolutePath();
    // Relative names (the fallback ".txt", the help file) are resolved from the chosen folder
    // from now on.
    QDir::setCurrent(folder_);
}
