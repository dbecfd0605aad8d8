/*
 * Turns File and Help menu choices into calls on the save dialog, the shell's boxes and the
 * desktop's document opener. Both save commands run the dialog first, then derive the output name
 * from what it holds, and only then ask about overwriting, so the question concerns the name with
 * its final extension. They bind no file themselves: the caller gets a name to act on.
 */
#include "shell/menu_commands.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QWidget>

#include "shell/application_shell.h"
#include "shell/document_opener.h"
#include "shell/help_document.h"
#include "shell/output_name.h"
#include "shell/program_folder.h"
#include "shell/save_dialog.h"

namespace {

// The dialog's own text stays unchanged; "out/run.fa" gives "out/run.txt" here, and an empty
// dialog gives ".txt".
std::string OutputNameOf(const TSaveDialog& dialog) {
    return WithTextExtension(QFile::encodeName(dialog.FileName()).toStdString());
}

// Asks before an existing file would be overwritten; whether the user answered No.
bool DeclinesOverwrite(const std::string& outputName, TApplicationShell& shell) {
    if (!IsExistingFile(outputName))
        return false;
    const QString name = QFile::decodeName(LastPathComponent(outputName).c_str());
    // Only caNo declines: a box closed without a button lets the name stand.
    return shell.ConfirmationBox(QStringLiteral("The file ") + name + QStringLiteral(" already exists. Overwrite?")) ==
           caNo;
}

// Whether both names lead to one file (through links and other spellings of its path too).
bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // The comparison of the strings also covers a file that does not exist yet, for which
    // equivalent gives false; the error argument keeps it from throwing.
    return a == b || std::filesystem::equivalent(a, b, error);
}

} // namespace

std::string SaveCommand(TSaveDialog& dialog, TApplicationShell& shell) {
    // Cancel too goes on with the name that the dialog still holds.
    dialog.Execute();
    const std::string outputName = OutputNameOf(dialog);
    if (DeclinesOverwrite(outputName, shell))
        dialog.SetFileName(QString());
    return outputName;
}

std::optional<std::string> SaveDuringRun(TSaveDialog& dialog, TApplicationShell& shell,
                                         const std::string& runningFile) {
    // Taken before Execute, which can replace the name, so that a No can put it back.
    const QString before = dialog.FileName();
    if (!dialog.Execute())
        return std::nullopt;
    const std::string outputName = OutputNameOf(dialog);
    // Must come before the overwrite question, which the run's existing file would otherwise
    // raise.
    if (IsSameFile(outputName, runningFile))
        return outputName;
    if (DeclinesOverwrite(outputName, shell)) {
        dialog.SetFileName(before);
        return std::nullopt;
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
    // The document is captured by value because a failure can be reported after this function has
    // returned; the shell is captured by reference and must outlive the opener.
    OpenDocument(document, shell, [&shell, document](TOpenFailure failure) {
        const QString where = QStringLiteral(" It is here:\n") + QDir::toNativeSeparators(document);
        shell.Handle([&shell, failure, &where] {
            const QString why =
                failure == ofNoOpener        ? QStringLiteral("The desktop has no program to open the help with.")
                : failure == ofNeedsTerminal ? QStringLiteral("The desktop's program for the help needs a terminal.")
                                             : QStringLiteral("The desktop could not open the help.");
            shell.InformationBox(why + where);
        });
    });
}
