#pragma once

// The commands of the File and Help menus, apart from the window that offers them: each takes
// what it needs. Their questions and messages are the shell's boxes.

#include <optional>
#include <string>

class QWidget;
class TApplicationShell;
class TSaveDialog;

// File > Save: lets the user choose a name, makes its extension ".txt" and asks before an
// existing file would be overwritten (No withdraws the choice). Gives the name that the output
// file is to be bound to, every time, Cancel included; the caller binds it, at once or, while a
// run writes its file, once that run has ended. No file is created or changed here.
std::string SaveCommand(TSaveDialog& dialog, TApplicationShell& shell);

// File > Save while a run writes `runningFile`: chooses the file of the next run, and never
// takes the run's own file away from under it. Cancel changes nothing and asks nothing; the
// run's own file chosen again is kept without a question (the run is overwriting it already);
// No to the question about another existing file keeps the choice as it was before. Gives the
// name for the next run, or nothing when the choice stays as it was.
std::optional<std::string> SaveDuringRun(TSaveDialog& dialog, TApplicationShell& shell, const std::string& runningFile);

// File > Exit: asks, and only on Yes says goodbye, lets waiting events run and closes the
// window. Any other answer leaves everything as it was.
void ExitCommand(QWidget& window, TApplicationShell& shell);

// Help > Help: hands the help document (HelpDocument of the current folder and the program's
// folder) to the desktop's opener (document_opener.h), without waiting for it. Without a
// document nothing happens; when the opener is missing, cannot start or fails (xdg-open without
// a browser says so on its stderr alone), or starts a browser that needs a terminal, an
// information box says where the document is, so that the user can open it another way.
void HelpCommand(TApplicationShell& shell);
