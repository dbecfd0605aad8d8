/*
 * Writes each message as one prefixed line; Note and Error share Line and differ only in that
 * quiet silences a note.
 */
#include "cli/terminal/messages.h"

#include <ostream>
#include <string>

#include "cli/terminal/progress_display.h"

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
    // Put together first so that it reaches the stream in one insertion. The 3 is room for the
    // colon, the space and the line end.
    std::string line;
    line.reserve(kCliProgramName.size() + 3 + text.size());
    line.append(kCliProgramName).append(": ").append(EscapeControls(text)).append("\n");
    err_ << line << std::flush;
}
