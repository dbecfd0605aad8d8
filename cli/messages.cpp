/*
 * Writes the program's messages to an error stream, one line each. Note and Error both end in
 * Line, which clears the progress display, escapes the text so that a line end in it cannot start
 * a second line, and hands over the finished line in one piece.
 */
#include "cli/messages.h"

#include <ostream>
#include <string>

#include "cli/progress_display.h"

std::string EscapeControls(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // A plain char may be signed, and a byte from 0x80 on would then compare as less than
        // 0x20.
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code != 0x7F) {
            escaped += c;
            continue;
        }
        switch (c) {
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\0':
            escaped += "\\0";
            break;
        default: {
            constexpr std::string_view kDigits = "0123456789abcdef";
            // ESC is 0x1b: 1 from the high four bits and 11, the digit b, from the low four give
            // \x1b.
            escaped.append("\\x").append(1, kDigits[code >> 4]).append(1, kDigits[code & 15]);
        }
        }
    }
    return escaped;
}

TCliMessages::TCliMessages(std::ostream& err, bool quiet, TProgressDisplay* progress)
    : err_(err), quiet_(quiet), progress_(progress) {}

void TCliMessages::Note(std::string_view text) {
    if (!quiet_)
        Line(text);
}

void TCliMessages::Error(std::string_view text) {
    Line(text);
}

void TCliMessages::Line(std::string_view text) {
    if (progress_ != nullptr)
        progress_->Clear();
    std::string line;
    line.reserve(kProgramName.size() + 3 + text.size());
    line.append(kProgramName).append(": ").append(EscapeControls(text)).append("\n");
    err_ << line << std::flush;
}
