#pragma once

// How quilem-cli speaks on stderr: every line starts with the program's name, a failure's
// message follows the full stop rule of the desktop program's error box, and a progress line
// that is on screen is erased before any other line is written.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

class TProgressDisplay;

inline constexpr std::string_view kProgramName = "quilem-cli";

// `text` with its control characters written out (\t, \n, \r, \0 and \xHH for the others, DEL,
// and both bytes of the C1 controls U+0080..U+009F in UTF-8, such as \xc2\x9b), so that a value
// the user gave never acts on the terminal when a message quotes it.
std::string EscapeControls(std::string_view text);
// The same into `out`, cut at `size` bytes; returns the bytes written. Async-signal-safe.
std::size_t EscapeControlsInto(std::string_view text, char* out, std::size_t size);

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
