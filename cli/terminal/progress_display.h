#pragma once

// The one-line progress display of quilem-cli on a terminal: records done of the total, the
// percentage of letters made, letters per second and the time left. It shows what the run
// reports of its progress (TRunProgress), nothing inferred: the host starts it when the run
// tells that it started, hands it every report, and finishes it when the run tells its end.
//
// The line is drawn at the first report after the start, then redrawn at most ten times a
// second, and erased at the end or before any other line is written.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/run/run_host.h"

class TProgressDisplay {
public:
    using TClock = std::chrono::steady_clock;
    using TNow = TClock::time_point (*)();
    static constexpr std::chrono::milliseconds kRedrawInterval{100};
    // The clock is read at every this many reports: a run on one thread reports after every
    // 1000 letters, about 1.3 us at 800 million letters a second, and one reading of the steady
    // clock takes some 28 ns (2 % when read at every report, 0.3 % so).
    static constexpr std::uint32_t kClockEvery = 8;

    // `width` is the terminal's width in columns, 0 when unknown; a longer line is cut to
    // width - 1 so that it never wraps.
    explicit TProgressDisplay(std::ostream& out, std::size_t width = 0, TNow now = &TClock::now);

    // The run has started; the rate counts from here.
    void Start();
    // What the run has made so far, as it reported it.
    void Progress(const TRunProgress& progress) {
        if (!running_)
            return;
        progress_ = progress;
        if (!drawnOnce_) {
            Draw(now_());
        } else if (++reports_ % kClockEvery == 0) {
            const TClock::time_point now = now_();
            if (now - lastDraw_ >= kRedrawInterval)
                Draw(now);
        }
    }
    // The run has ended: the line is erased and stays so.
    void Finish();
    // Erases the line when it is on screen; the next redraw brings it back.
    void Clear();

    std::uint32_t Draws() const { return draws_; }

    // The text of the line, without the program name.
    static std::string FormatLine(std::uint32_t recordsDone, std::uint32_t count, std::uint64_t lettersDone,
                                  std::uint64_t totalLetters, double seconds);

private:
    void Draw(TClock::time_point now);

    std::ostream& out_;
    std::size_t width_;
    TNow now_;
    bool running_ = false;
    bool drawnOnce_ = false;
    bool onScreen_ = false;
    TRunProgress progress_;
    std::uint32_t draws_ = 0;
    std::uint32_t reports_ = 0;
    TClock::time_point started_{};
    TClock::time_point lastDraw_{};
};
