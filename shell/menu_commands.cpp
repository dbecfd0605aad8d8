#include "shell/menu_commands.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include "shell/application_shell.h"
#include "shell/document_opener.h"
#include "shell/help_document.h"
#include "shell/output_name.h"
#include "shell/program_folder.h"
#include "shell/save_dialog.h"

std::string SaveCommand(TSaveDialog& dialog, TApplicationShell& shell) {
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
    return outputName;
}

void ExitCommand(QWidget& window, TApplicationShell& shell) {
    if (shell.ConfirmationBox(QStringLiteral("You are closing the program. Are you sure?")) != caYes)
        return;
    shell.InformationBox(QStringLiteral("Closing application"));
    shell.ServiceEvents();
    window.close();
}

void HelpCommand(TApplicationShell& shell) {
    const QString document = HelpDocument(QDir::currentPath(), ProgramFolder());
    // A viewer started for a missing file would report it; the program itself says nothing.
    if (document.isEmpty())
        return;
    OpenDocument(document, shell, [&shell, document](TOpenFailure failure) {
        const QString where = QStringLiteral(" It is here:\n") + QDir::toNativeSeparators(document);
        shell.Handle([&shell, failure, &where] {
            shell.InformationBox(failure == ofNoOpener
                                     ? QStringLiteral("The desktop has no program to open the help with.") + where
                                     : QStringLiteral("The desktop could not open the help.") + where);
        });
    });
}
