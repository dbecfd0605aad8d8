/*
 * Answers with the executable's own folder unless the one static string both functions share is
 * non-empty.
 */
#include "shell/program_folder.h"

#include <QCoreApplication>

namespace {

QString& StandIn() {
    static QString folder;
    return folder;
}

} // namespace

QString ProgramFolder() {
    return StandIn().isEmpty() ? QCoreApplication::applicationDirPath() : StandIn();
}

void SetProgramFolder(const QString& folder) {
    StandIn() = folder;
}
