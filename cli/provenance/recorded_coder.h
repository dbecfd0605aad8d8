#pragma once

// The coder that a recorded run's compressed output was made with. Versions before 1.2.0 had no
// literal coder: compressed output without --level was libdeflate's level 1, and a report that
// they wrote is made again at that level.

#include <string_view>

// The level to make a recorded run again at: `level` as its arguments give it (the literal coder
// when they name none), by the program version that recorded it.
int RecordedCoder(std::string_view version, int level);
