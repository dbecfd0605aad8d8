#pragma once

// The whole desktop program, from start-up to its end: the application and its title, the
// icon, the main window Form1 and the About box, the program's one output file and random
// source, and the event loop. Returns the program's exit status.
int RunProgram(int argc, char* argv[]);
