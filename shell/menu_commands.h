#pragma once

// The commands of the File and Help menus, apart from the window that offers them: each takes
// what it needs. Their questions and messages are the shell's boxes.

class QWidget;
class TApplicationShell;
class TOutputFile;
class TSaveDialog;

// File > Save: lets the user choose a name, makes its extension ".txt", asks before an
// existing file would be overwritten (No withdraws the choice) and binds the output file to
// the result, every time, Cancel included. No file is created or changed here.
void SaveCommand(TSaveDialog& dialog, TOutputFile& output, TApplicationShell& shell);

// File > Exit: asks, and only on Yes says goodbye, lets waiting events run and closes the
// window. Any other answer leaves everything as it was.
void ExitCommand(QWidget& window, TApplicationShell& shell);

// Help > Help: hands the help document (HelpDocument of the current folder and the program's
// folder) to the desktop's viewer for its kind, without waiting for it. Without a document
// nothing happens; when the desktop cannot open it (no launcher such as xdg-open), an
// information box says where the document is, so that the user can open it another way.
void HelpCommand(TApplicationShell& shell);
