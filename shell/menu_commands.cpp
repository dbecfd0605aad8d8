#include "shell/menu_commands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QWidget>

#include "engine/output_file.h"
#include "shell/application_shell.h"
#include "shell/output_name.h"
#include "shell/save_dialog.h"

void SaveCommand(TSaveDialog& dialog, TOutputFile& output, TApplicationShell& shell) {
    // Cancel too goes on with the name that the dialog still holds.
    dialog.Execute();
    const std::string outputName = WithTextExtension(QFile::encodeName(dialog.FileName()).toStdString());
    if (IsExistingFile(outputName)) {
        const QString name = QFile::decodeName(LastPathComponent(outputName).c_str());
        const TConfirmAnswer answer =
            shell.ConfirmationBox(QStringLiteral("The file ") + name + QStringLiteral(" already exists. Overwrite?"));
        if (answer == caNo)
            dialog.SetFileName(QString());
    }
    output.Bind(outputName);
}

void ExitCommand(QWidget& window, TApplicationShell& shell) {
    if (shell.ConfirmationBox(QStringLiteral("You are closing the program. Are you sure?")) != caYes)
        return;
    shell.InformationBox(QStringLiteral("Closing application"));
    shell.ServiceEvents();
    window.close();
}

void HelpCommand() {
    const QString path = QDir::current().absoluteFilePath(QString::fromLatin1(kHelpFileName));
    // A viewer started for a missing file would report it; the program itself says nothing.
    if (!IsExistingFile(QFile::encodeName(path).toStdString()))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
