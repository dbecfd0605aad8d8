#pragma once

// The one-line progress display of quilem-cli on a terminal: records done of the total, the
// percentage of letters written, letters per second and the time left. It follows the run
// through the host's calls alone: SetStatus starts and ends it, and the run calls
// ServiceEvents once after setting its status, after every 1000th letter of a sequence and
// after every record, so the calls tell how far the run has got.
//
// The line is drawn at the first call after the start, then redrawn at most ten times a second,
// and erased at the end or before any other line is written.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

class TProgressDisplay {
public:
    using TClock = std::chrono::steady_clock;
    using TNow = TClock::time_point (*)();
    static constexpr std::chrono::milliseconds kRedrawInterval{100};
    // The clock is read at every this many calls: a call comes after every 1000 letters, about
    // 1.3 us at 800 million letters a second, and one reading of the steady clock takes some
    // 28 ns (2 % when read at every call, 0.3 % so).
    static constexpr std::uint32_t kClockEvery = 8;

    // `width` is the terminal's width in columns, 0 when unknown; a longer line is cut to
    // width - 1 so that it never wraps.
    explicit TProgressDisplay(std::ostream& out, std::size_t width = 0, TNow now = &TClock::now);

    // The run has set its status "Computing... Please wait": `count` records of `length`
    // letters follow.
    void Start(std::uint32_t count, std::uint32_t length);
    // One call of the run's ServiceEvents.
    void ServiceEvents() {
        if (!running_)
            return;
        Advance();
        if (!drawnOnce_) {
            Draw(now_());
        } else if (++calls_ % kClockEvery == 0) {
            const TClock::time_point now = now_();
            if (now - lastDraw_ >= kRedrawInterval)
                Draw(now);
        }
    }
    // The run has set its status "Ready": the line is erased and stays so.
    void Finish();
    // Erases the line when it is on screen; the next redraw brings it back.
    void Clear();

    std::uint32_t RecordsDone() const { return recordsDone_; }
    std::uint64_t LettersDone() const { return lettersDone_; }
    std::uint32_t Draws() const { return draws_; }

    // The text of the line, without the program name.
    static std::string FormatLine(std::uint32_t recordsDone, std::uint32_t count, std::uint64_t lettersDone,
                                  std::uint64_t totalLetters, double seconds);

private:
    void Advance();
    void Draw(TClock::time_point now);

    std::ostream& out_;
    std::size_t width_;
    TNow now_;
    bool running_ = false;
    bool startCallSeen_ = false;
    bool drawnOnce_ = false;
    bool onScreen_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t recordsDone_ = 0;
    std::uint32_t lettersInRecord_ = 0;
    std::uint64_t lettersDone_ = 0;
    std::uint32_t draws_ = 0;
    std::uint32_t calls_ = 0;
    TClock::time_point started_{};
    TClock::time_point lastDraw_{};
};
