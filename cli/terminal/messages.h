#pragma once

// How quilem-cli speaks on stderr: every line starts with the program's name, a failure's
// message follows the full stop rule of the desktop program's error box, and a progress line
// that is on screen is erased before any other line is written.

#include <iosfwd>
#include <string>
#include <string_view>

#include "fields/escaped_text.h"

class TProgressDisplay;

// The name the command line is installed under; every message and the help start with it.
inline constexpr std::string_view kCliProgramName = "quilem-cli";

class TCliMessages {
public:
    // `progress` may be null; when given, it is cleared before every line.
    TCliMessages(std::ostream& err, bool quiet, TProgressDisplay* progress = nullptr);

    // A note for the user (the seed, the composition correction); -q silences it.
    void Note(std::string_view text);
    // An error; always written.
    void Error(std::string_view text);

private:
    void Line(std::string_view text);

    std::ostream& err_;
    bool quiet_;
    TProgressDisplay* progress_;
};
