#pragma once

// The folder of the running executable, from which the program finds what ships with it.

#include <QString>

// The folder of the running executable, or the folder a test put in its place.
QString ProgramFolder();

// Makes ProgramFolder answer `folder` from now on; an empty folder gives the executable's own
// back. For tests, which run from an executable of their own.
void SetProgramFolder(const QString& folder);
