#pragma once

// The commands of the File and Help menus, apart from the window that offers them: each takes
// what it needs, so it can be driven without the window.

#include <string>

class QWidget;
class TOutputFile;
class TSaveDialog;

enum TConfirmAnswer { caYes, caNo, caClosed };

// What the commands need from the window: its modal message boxes and its event servicing.
class TCommandHost {
public:
    virtual ~TCommandHost() = default;

    virtual TConfirmAnswer ConfirmationBox(const std::string& text) = 0;
    virtual void InformationBox(const std::string& text) = 0;
    virtual void ServiceEvents() = 0;
};

// File > Save: lets the user choose a name, makes its extension ".txt", asks before an
// existing file would be overwritten (No withdraws the choice) and binds the output file to
// the result, every time, Cancel included. No file is created or changed here.
void SaveCommand(TSaveDialog& dialog, TOutputFile& output, TCommandHost& host);

// File > Exit: asks, and only on Yes says goodbye, lets waiting events run and closes the
// window. Any other answer leaves everything as it was.
void ExitCommand(QWidget& window, TCommandHost& host);

// Help > Help: hands the help file in the current folder to the desktop's viewer for its kind,
// without waiting for it. Without the file, or without a viewer, nothing happens.
void HelpCommand();

// The help file is always this name: nothing the user types reaches another program.
inline constexpr const char* kHelpFileName = "VODIDI_ravu.chm";
