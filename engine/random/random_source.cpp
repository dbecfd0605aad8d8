/*
 * Turns the system clock into a seed for the generator, to the millisecond.
 */
#include "engine/random/random_source.h"

#include <chrono>

TTimeOfDay ReadUtcTimeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto sinceMidnight = duration_cast<milliseconds>(now) % days(1);
    const auto ms = static_cast<unsigned>(sinceMidnight.count());
    return TTimeOfDay{ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
}

void TRandomSource::SeedFromClock(TTimeOfDay (*clock)()) {
    const TTimeOfDay t = clock();
    // 01:02:03.004 gives 3723004, and the last millisecond of a day 86399999.
    Seed(((t.Hour * 60 + t.Minute) * 60 + t.Second) * 1000 + t.Millisecond);
}
