#include <cerrno>
#include <sys/random.h>

#include "cli/run/cli_seed.h"

bool SystemEntropy(std::uint32_t& value) {
    // Four bytes from the entropy pool never come short once it is ready; GRND_NONBLOCK keeps an
    // early boot from holding the run up, and the clock alone seeds it then.
    for (;;) {
        const ssize_t n = ::getrandom(&value, sizeof value, GRND_NONBLOCK);
        if (n == static_cast<ssize_t>(sizeof value))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

std::uint32_t ClockAndEntropySeed(TTimeOfDay (*clock)(), bool (*entropy)(std::uint32_t&)) {
    TRandomSource source;
    source.SeedFromClock(clock);
    std::uint32_t mixed = 0;
    if (!entropy(mixed))
        mixed = 0;
    return source.State() ^ mixed;
}
