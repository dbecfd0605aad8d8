/*
 * Formats the progress line and redraws it in place on one terminal row. Start resets the state
 * and takes the time from which the rate counts, Progress in the header decides when Draw is due,
 * and Finish erases the line and stops further reports from drawing. onScreen_ links Draw and
 * Clear, so that Clear writes nothing when no line is shown.
 */
#include "cli/terminal/progress_display.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "cli/terminal/messages.h"

namespace {

// "12.3M" and the like: three significant figures at most.
std::string Rate(double perSecond) {
    static constexpr const char* kUnits[] = {"", "k", "M", "G", "T"};
    std::size_t unit = 0;
    // The limit is 999.5 because that would already round to "1000": 999.6 becomes 0.9996 of the
    // next unit and prints as "1.00k". At "T" the number just grows.
    while (perSecond >= 999.5 && unit + 1 < std::size(kUnits)) {
        perSecond /= 1000;
        ++unit;
    }
    char text[32];
    // These limits also sit where rounding would add a digit: 99.96 prints as "100", not "100.0".
    // A rate of 12,340,000 is divided twice and prints as "12.3M".
    if (unit == 0 || perSecond >= 99.95)
        std::snprintf(text, sizeof text, "%.0f%s", perSecond, kUnits[unit]);
    else if (perSecond >= 9.995)
        std::snprintf(text, sizeof text, "%.1f%s", perSecond, kUnits[unit]);
    else
        std::snprintf(text, sizeof text, "%.2f%s", perSecond, kUnits[unit]);
    return text;
}

// "0:07", "12:34", "1:02:03".
std::string Duration(double seconds) {
    // Rounded up, so 0.2 seconds still show as "0:01". 3723 seconds give 1 hour, 62 % 60 = 2
    // minutes and 3 seconds, "1:02:03".
    const auto total = static_cast<unsigned long long>(std::ceil(seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", total / 60, total % 60);
    return text;
}

} // namespace

TProgressDisplay::TProgressDisplay(std::ostream& out, std::size_t width, TNow now)
    : out_(out), width_(width), now_(now) {}

void TProgressDisplay::Start() {
    running_ = true;
    drawnOnce_ = false;
    reports_ = 0;
    progress_ = {};
    started_ = now_();
    lastDraw_ = started_;
}

void TProgressDisplay::Finish() {
    Clear();
    running_ = false;
}

void TProgressDisplay::Clear() {
    if (!onScreen_)
        return;
    out_ << "\r\x1b[K" << std::flush;
    onScreen_ = false;
}

void TProgressDisplay::Draw(TClock::time_point now) {
    lastDraw_ = now;
    drawnOnce_ = true;
    ++draws_;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    std::string line(kCliProgramName);
    line += ": ";
    line += FormatLine(progress_.RecordsDone, progress_.Records, progress_.LettersDone, progress_.Letters, seconds);
    // The last column stays free: if the line wrapped, the carriage return would go back only to
    // the start of its last row.
    if (width_ > 1 && line.size() > width_ - 1)
        line.resize(width_ - 1);
    // Overwritten in place, then the rest of the old line erased: no flicker.
    out_ << '\r' << line << "\x1b[K" << std::flush;
    onScreen_ = true;
}

std::string TProgressDisplay::FormatLine(std::uint32_t recordsDone, std::uint32_t count, std::uint64_t lettersDone,
                                         std::uint64_t totalLetters, double seconds) {
    std::string line = std::to_string(recordsDone) + " of " + std::to_string(count) + " records, ";
    // A run with no letters to make shows 100%. Otherwise the division rounds down, so 999 of 1000
    // letters show 99% and 100% waits for the last letter.
    std::uint64_t percent = 100;
    if (totalLetters > 0)
        percent = lettersDone * 100 / totalLetters;
    line += std::to_string(percent) + "%";
    // Without letters or elapsed time there is no rate to divide by, so both parts are left out.
    // 2000 of 10000 letters in 4 seconds give 500 letters/s, and 8000 / 500 = 16 seconds, "0:16
    // left". The subtraction is unsigned, so lettersDone must not exceed totalLetters.
    if (lettersDone > 0 && seconds > 0) {
        const double rate = static_cast<double>(lettersDone) / seconds;
        line += ", " + Rate(rate) + " letters/s";
        line += ", " + Duration(static_cast<double>(totalLetters - lettersDone) / rate) + " left";
    }
    return line;
}
