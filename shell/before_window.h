#pragma once

// What the desktop program does before it asks for a window: --help and --version print their
// text and end the program, whether a display is there or not; and a program started without
// any display says so in one line and ends with a failure instead of aborting in the toolkit.

#include <optional>

// The exit status when the program ends before its window (--help, --version, no display);
// none when it goes on to open the window. Prints to the standard output or error.
std::optional<int> EndBeforeWindow(int argc, char* argv[]);

// From here until the window's application object exists, a fatal message of the toolkit (no
// display that it can reach, no platform plugin) is one line on the standard error and exit
// status 1, not an abort. EndGuardedStart hands the toolkit's messages back to their usual
// handler.
void GuardStart();
void EndGuardedStart();
