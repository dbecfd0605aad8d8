#include "cli/input/record_name_table.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <random>

namespace {

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// A point of the field away from its small values; a fixed one where the system offers no
// randomness, which still serves any file not made against it.
std::uint64_t DrawPoint() {
    std::uint64_t point = 0x5bd1e9955bd1e995u;
    try {
        std::random_device device;
        point = (std::uint64_t{device()} << 32) ^ device();
    } catch (const std::exception&) {
    }
    return point % (kPrime - (std::uint64_t{1} << 32)) + (std::uint64_t{1} << 32);
}

// hash * point + coefficient modulo 2^61 - 1: the high bits folded onto the low ones twice leave
// at most 2^61, which one subtraction brings below the prime.
std::uint64_t Step(std::uint64_t hash, std::uint64_t point, std::uint64_t coefficient) {
    __extension__ using TWide = unsigned __int128;
    const TWide product = static_cast<TWide>(hash) * point + coefficient;
    std::uint64_t folded = static_cast<std::uint64_t>(product & kPrime) + static_cast<std::uint64_t>(product >> 61);
    folded = (folded & kPrime) + (folded >> 61);
    return folded >= kPrime ? folded - kPrime : folded;
}

} // namespace

std::uint64_t TRecordNameTable::StandardHash(std::string_view name) {
    return std::hash<std::string_view>()(name);
}

TRecordNameTable::TRecordNameTable(THash hash) : hash_(hash), point_(DrawPoint()) {}

// The name 7 bytes at a time, each piece a coefficient below the prime, after its length, so
// that names of different lengths never give the same coefficients; and once more at the point,
// so that names one piece apart do not lie in one run of the table.
std::uint64_t TRecordNameTable::KeyedHash(std::string_view name) const {
    std::uint64_t hash = Step(0, point_, name.size() + 1);
    for (std::size_t at = 0; at < name.size(); at += 7) {
        std::uint64_t piece = 0;
        std::memcpy(&piece, name.data() + at, std::min<std::size_t>(7, name.size() - at));
        hash = Step(hash, point_, piece & ((std::uint64_t{1} << 56) - 1));
    }
    return Step(hash, point_, 0);
}

std::uint64_t TRecordNameTable::Hash(std::string_view name) const {
    if (keyed_)
        return KeyedHash(name);
    // The standard hash inlined, as it is every table's but a test's.
    return hash_ == &StandardHash ? std::hash<std::string_view>()(name) : hash_(name);
}

std::uint32_t TRecordNameTable::Find(const TRecordShape& shape, std::string_view name) {
    if (slots_.empty())
        return 0;
    const std::uint64_t hash = Hash(name);
    std::size_t run = 0;
    for (std::size_t at = hash & Mask();; at = (at + 1) & Mask()) {
        const TSlot& slot = slots_[at];
        if (slot.Number == 0)
            return 0;
        if (slot.Tag == static_cast<std::uint32_t>(hash) && shape.Name(slot.Number) == name)
            return slot.Number;
        if (++run == kLongestRun && !keyed_) {
            // Asked again of the table keyed anew, where the run is short.
            keyed_ = true;
            Rebuild(shape, shape.Count(), bits_);
            return Find(shape, name);
        }
    }
}

void TRecordNameTable::Insert(const TRecordShape& shape, std::uint32_t number) {
    if (std::uint64_t{number} * 2 > slots_.size()) {
        Rebuild(shape, number, slots_.empty() ? 6 : bits_ + 1);
        return;
    }
    if (!Place(Hash(shape.Name(number)), number) && !keyed_) {
        keyed_ = true;
        Rebuild(shape, number, bits_);
    }
}

bool TRecordNameTable::Place(std::uint64_t hash, std::uint32_t number) {
    std::size_t run = 0;
    std::size_t at = hash & Mask();
    for (; slots_[at].Number != 0; at = (at + 1) & Mask())
        ++run;
    slots_[at] = {number, static_cast<std::uint32_t>(hash)};
    return run < kLongestRun;
}

void TRecordNameTable::Rebuild(const TRecordShape& shape, std::uint32_t count, unsigned bits) {
    bits_ = bits;
    slots_.assign(std::size_t{1} << bits_, TSlot{});
    bool placed = true;
    for (std::uint32_t number = 1; number <= count; ++number)
        placed = Place(Hash(shape.Name(number)), number) && placed;
    if (!placed && !keyed_) {
        keyed_ = true;
        Rebuild(shape, count, bits);
    }
}
