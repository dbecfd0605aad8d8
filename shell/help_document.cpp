#include "shell/help_document.h"

#include <QDir>
#include <QFile>

#include "shell/output_name.h"

QStringList ManualPaths() {
    return {QStringLiteral(QUILEM_MANUAL_FROM_INSTALLED_PROGRAM), QStringLiteral(QUILEM_MANUAL_FROM_BUILT_PROGRAM)};
}

QString HelpDocument(const QString& currentFolder, const QString& programFolder) {
    const QString helpFile = QString::fromLatin1(kHelpFileName);
    // The current folder first, as the program has always done; it moves with File > Save, so
    // the copies that ship with the program are looked for beside the executable after it.
    QStringList candidates{QDir(currentFolder).absoluteFilePath(helpFile),
                           QDir(programFolder).absoluteFilePath(helpFile)};
    for (const QString& manual : ManualPaths())
        candidates << QDir::cleanPath(QDir(programFolder).absoluteFilePath(manual));
    for (const QString& candidate : candidates) {
        if (IsExistingFile(QFile::encodeName(candidate).toStdString()))
            return candidate;
    }
    return QString();
}
