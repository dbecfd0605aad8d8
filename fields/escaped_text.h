#pragma once

// A text that the user gave, made safe to quote in a message on a terminal.

#include <cstddef>
#include <string>
#include <string_view>

// `text` with its control characters written out (\t, \n, \r, \0 and \xHH for the others, DEL,
// and both bytes of the C1 controls U+0080..U+009F in UTF-8, such as \xc2\x9b), so that a value
// the user gave never acts on the terminal, nor starts a line of its own, when a message quotes it.
// Other bytes, those of UTF-8 text among them, stay.
std::string EscapeControls(std::string_view text);
// The same into `out`, cut at `size` bytes; returns the bytes written. Async-signal-safe.
std::size_t EscapeControlsInto(std::string_view text, char* out, std::size_t size);
