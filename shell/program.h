#pragma once

// The whole desktop program: the application's settings and title, the icon, the main window
// Form1 and the About box, the program's one output file and random source. The program, the
// screenshot tool and the window bench all assemble it here, so they show the same window.

#include <QString>

#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "shell/about_box.h"
#include "shell/application_shell.h"
#include "shell/main_window.h"
#include "shell/responsive_file_system.h"

// The name the program is installed under. The tools that picture or time the window take the
// title from it, as the installed program does from its own file name.
inline constexpr char kWindowProgramName[] = "quilem";

// Made after the QApplication, on its thread.
class TProgram {
public:
    // `executableName` gives the application title (TitleFromExecutableName).
    explicit TProgram(const QString& executableName);
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    TApplicationShell& Shell() { return shell_; }
    TForm1& Form1() { return form1_; }
    TAboutBox& AboutBox() { return aboutBox_; }
    // The window bench seeds it, so that the window's file can be compared with the engine's.
    TRandomSource& Source() { return source_; }

    // Shows the main window and handles events until the end; then finishes the output file.
    // Returns the program's exit status.
    int Run();

private:
    TApplicationShell shell_;
    TResponsiveFileSystem fileSystem_;
    TOutputFile output_;
    TRandomSource source_;
    TForm1 form1_;
    TAboutBox aboutBox_;
};

// The program from start-up to its end: the draw path, the application and its event loop.
// Returns the program's exit status.
int RunProgram(int argc, char* argv[]);
