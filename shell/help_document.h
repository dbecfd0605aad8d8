#pragma once

// The document that Help > Help opens, and where it is looked for.

#include <QString>
#include <QStringList>

// The help file is always this name: nothing the user types reaches another program.
inline constexpr const char* kHelpFileName = "VODIDI_ravu.chm";

// Where the HTML manual lies, relative to the executable's folder: first as installed
// (bin/ -> share/doc/quilem/), then as built (build/shell/ -> build/docs/).
QStringList ManualPaths();

// The first of these that is a file (a folder of that name does not count), as an absolute
// path: kHelpFileName in `currentFolder`; kHelpFileName in `programFolder`; the manual at one
// of ManualPaths() from `programFolder`. Empty when there is none.
QString HelpDocument(const QString& currentFolder, const QString& programFolder);
