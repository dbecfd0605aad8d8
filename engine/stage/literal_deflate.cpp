#include "engine/stage/literal_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/draw/draw_kernels.h"
#include "engine/draw/draw_path.h"
#include "engine/stage/bit_writer.h"
#include "engine/stage/byte_counts.h"
#include "engine/stage/huffman_lengths.h"

namespace {

constexpr std::size_t kLiterals = 257; // the 256 bytes and the end of the block
constexpr std::size_t kEndOfBlock = 256;
constexpr std::size_t kLiteralsAndLengths = 286;
constexpr std::size_t kDistances = 30;
constexpr unsigned kMostLiteralBits = 15;
constexpr std::size_t kCodeLengthSymbols = 19;
constexpr unsigned kMostCodeLengthBits = 7;
// The order in which the lengths of the code-length code are written.
constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
// The lengths written: those of the literal and length codes, then those of the distances.
constexpr std::size_t kWrittenLengths = kLiteralsAndLengths + kDistances;

// The codes of the lengths of repeats, 3..258, from 257 on, and of their distances, 1..32768:
// the least of each code and the extra bits that follow it.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, kDistances> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, kDistances> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::size_t kMostRepeat = 258;
constexpr std::size_t kMostDistance = 32768;
// A repeat shorter than this costs about what its literals cost, in a block of random letters.
constexpr std::size_t kLeastRepeat = 8;
// A byte is common, and the lines it starts are not looked up, when it is one in 16 or more.
constexpr std::size_t kCommonShare = 16;

// The code of a length (3..258), less 257, and of a distance (1..32768), looked up: each block
// codes a repeat for every record's end, twice (counting, then writing).
constexpr auto kLengthCodes = [] {
    std::array<std::uint8_t, kMostRepeat + 1> codes{};
    for (std::size_t length = 3; length <= kMostRepeat; ++length) {
        std::size_t code = 27;
        while (kLengthBase[code] > length)
            --code;
        codes[length] = static_cast<std::uint8_t>(length == kMostRepeat ? 28 : code);
    }
    return codes;
}();
// By distance - 1 below 256, and by (distance - 1) / 128 from 256 on (at 256 + that): the codes
// from 16 on take 7 extra bits or more, so a group of 128 distances shares one.
constexpr auto kDistanceCodes = [] {
    std::array<std::uint8_t, 512> codes{};
    const auto codeOf = [](std::size_t distance) {
        std::size_t code = kDistances - 1;
        while (kDistanceBase[code] > distance)
            --code;
        return static_cast<std::uint8_t>(code);
    };
    for (std::size_t d = 0; d < 256; ++d)
        codes[d] = codeOf(d + 1);
    for (std::size_t group = 2; group < 256; ++group)
        codes[256 + group] = codeOf(group * 128 + 1);
    return codes;
}();
std::size_t LengthCode(std::size_t length) {
    return kLengthCodes[length];
}
std::size_t DistanceCode(std::size_t distance) {
    const std::size_t less = distance - 1;
    return less < 256 ? kDistanceCodes[less] : kDistanceCodes[256 + (less >> 7)];
}

// The bits of a code in the order deflate writes them, the first bit lowest.
std::uint32_t Reversed(std::uint32_t code, unsigned bits) {
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < bits; ++i)
        reversed |= ((code >> i) & 1u) << (bits - 1 - i);
    return reversed;
}

// The canonical codes of `lengths`, bit-reversed.
template <std::size_t N> std::array<std::uint32_t, N> CanonicalCodes(const std::array<std::uint8_t, N>& lengths) {
    std::array<std::uint32_t, 16> ofLength{};
    for (const std::uint8_t length : lengths)
        ++ofLength[length];
    ofLength[0] = 0;
    std::array<std::uint32_t, 16> next{};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits < 16; ++bits) {
        code = (code + ofLength[bits - 1]) << 1;
        next[bits] = code;
    }
    std::array<std::uint32_t, N> codes{};
    for (std::size_t s = 0; s < N; ++s)
        if (lengths[s] != 0)
            codes[s] = Reversed(next[lengths[s]]++, lengths[s]);
    return codes;
}

// One symbol of the code-length code and the value of its extra bits.
struct TLengthOp {
    std::uint8_t Symbol;
    std::uint8_t Extra;
};

constexpr std::array<unsigned, kCodeLengthSymbols> kExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// The lengths as the code-length code's symbols: runs of zeros as 17 and 18, runs of another
// length as the length and then 16s.
std::size_t LengthOps(const std::array<std::uint8_t, kWrittenLengths>& lengths, std::size_t written,
                      std::array<TLengthOp, kWrittenLengths>& ops) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < written;) {
        const std::uint8_t value = lengths[i];
        std::size_t run = 1;
        while (i + run < written && lengths[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            while (run >= 11) {
                const std::size_t take = run < 138 ? run : 138;
                ops[count++] = {18, static_cast<std::uint8_t>(take - 11)};
                run -= take;
            }
            if (run >= 3) {
                ops[count++] = {17, static_cast<std::uint8_t>(run - 3)};
                run = 0;
            }
        } else {
            ops[count++] = {value, 0};
            --run;
            while (run >= 3) {
                const std::size_t take = run < 6 ? run : 6;
                ops[count++] = {16, static_cast<std::uint8_t>(take - 3)};
                run -= take;
            }
        }
        for (; run > 0; --run)
            ops[count++] = {value, 0};
    }
    return count;
}

// A code and its length in one entry: the code's bits low, the length above bit 16.
using TCodeTable = std::array<std::uint32_t, 256>;

// The literals, PerFlush codes between flushes: as many as the longest code leaves room for.
// The writer is taken and given back by value, so that its bits stay in registers: a store
// through its output could otherwise alias them.
template <unsigned PerFlush>
[[gnu::always_inline]] inline TBitWriter PutLiterals(const unsigned char* data, std::size_t size,
                                                     const TCodeTable& table, TBitWriter writer) {
    std::size_t i = 0;
    for (; i + PerFlush <= size; i += PerFlush) {
#pragma GCC unroll 4
        for (unsigned k = 0; k < PerFlush; ++k) {
            const std::uint32_t entry = table[data[i + k]];
            writer.Add(entry & 0xffff, entry >> 16);
        }
        writer.Flush();
    }
    for (; i < size; ++i) {
        const std::uint32_t entry = table[data[i]];
        writer.Put(entry & 0xffff, entry >> 16);
    }
    return writer;
}

// A pair's entry: the two codes joined, the first lowest, in the low 26 bits, and their length
// above; for codes of at most kMostPairBits.
constexpr unsigned kMostPairBits = 13;
constexpr unsigned kPairLengthShift = 26;
constexpr std::uint32_t kPairCodeMask = (1u << kPairLengthShift) - 1;
// Pairs are worth their table for blocks of up to this many distinct bytes.
constexpr std::size_t kMostPairBytes = 64;

// The pair that the bytes at `at` make, as the pair table is indexed: the first byte low.
[[gnu::always_inline]] inline std::uint32_t PairAt(const unsigned char* at) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t pair;
        std::memcpy(&pair, at, sizeof pair);
        return pair;
    }
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8;
}

// The literals two at a time from the pair table, PerFlush pairs between flushes.
template <unsigned PerFlush>
[[gnu::always_inline]] inline TBitWriter PutPairs(const unsigned char* data, std::size_t size,
                                                  const std::uint32_t* pairs, TBitWriter writer) {
    std::size_t i = 0;
    for (; i + 2 * PerFlush <= size; i += 2 * PerFlush) {
#pragma GCC unroll 4
        for (unsigned k = 0; k < PerFlush; k += 2) {
            const std::uint32_t first = pairs[PairAt(data + i + 2 * k)];
            const std::uint32_t second = pairs[PairAt(data + i + 2 * k + 2)];
            const unsigned firstLength = first >> kPairLengthShift;
            writer.Add(std::uint64_t{first & kPairCodeMask} | std::uint64_t{second & kPairCodeMask} << firstLength,
                       firstLength + (second >> kPairLengthShift));
        }
        writer.Flush();
    }
    for (; i + 2 <= size; i += 2) {
        const std::uint32_t entry = pairs[PairAt(data + i)];
        writer.Put(entry & kPairCodeMask, entry >> kPairLengthShift);
    }
    return writer;
}

// The end of the run of `byte` from `from` on, `end` at most.
const unsigned char* RunEnd(const unsigned char* from, const unsigned char* end, unsigned char byte) {
    const std::uint64_t spread = 0x0101010101010101u * byte;
    for (; end - from >= 8; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        if (word != spread)
            break;
    }
    while (from < end && *from == byte)
        ++from;
    return from;
}

// How many bytes from the start of `a` and `b` are the same, `most` at most; eight compared at
// a time.
std::size_t SameBytes(const unsigned char* a, const unsigned char* b, std::size_t most) {
    std::size_t same = 0;
    for (; most - same >= 8; same += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + same, sizeof x);
        std::memcpy(&y, b + same, sizeof y);
        if (x != y)
            break;
    }
    while (same < most && a[same] == b[same])
        ++same;
    return same;
}

std::size_t StoredBlock(std::string_view data, char* out) {
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::uint32_t complement = ~size & 0xffff;
    out[0] = 1; // the last block, stored
    out[1] = static_cast<char>(size & 0xff);
    out[2] = static_cast<char>(size >> 8);
    out[3] = static_cast<char>(complement & 0xff);
    out[4] = static_cast<char>(complement >> 8);
    if (!data.empty())
        std::memcpy(out + 5, data.data(), data.size());
    return data.size() + 5;
}

// The literals at `data`, by pairs where the pair table holds their codes.
[[gnu::always_inline]] inline TBitWriter PutRangeWith(const unsigned char* data, std::size_t size,
                                                      const TCodeTable& table, bool byPairs, unsigned longest,
                                                      const std::uint32_t* pairs, TBitWriter writer) {
    if (byPairs) {
        // Up to 64 - 7 bits between flushes: four pairs of codes of at most 7 bits, two of 13.
        writer = longest <= 7 ? PutPairs<4>(data, size, pairs, writer) : PutPairs<2>(data, size, pairs, writer);
        if (size % 2 != 0)
            writer.Put(table[data[size - 1]] & 0xffff, table[data[size - 1]] >> 16);
        return writer;
    }
    return longest <= 14 ? PutLiterals<4>(data, size, table, writer) : PutLiterals<3>(data, size, table, writer);
}

TBitWriter PutRangePlain(const unsigned char* data, std::size_t size, const TCodeTable& table, bool byPairs,
                         unsigned longest, const std::uint32_t* pairs, TBitWriter writer) {
    return PutRangeWith(data, size, table, byPairs, longest, pairs, writer);
}

#if QUILEM_X86_DRAWS
// The same loops with BMI2's shifts by a register other than cl, which spare the moves into cl
// that a shift by a variable count otherwise takes: a tenth faster, the same bits.
__attribute__((target("bmi2"))) TBitWriter PutRangeBmi2(const unsigned char* data, std::size_t size,
                                                        const TCodeTable& table, bool byPairs, unsigned longest,
                                                        const std::uint32_t* pairs, TBitWriter writer) {
    return PutRangeWith(data, size, table, byPairs, longest, pairs, writer);
}

bool HasBmi2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("bmi2") != 0;
    }();
    return has;
}
#endif

// The literals at `data` on the loops of the active draw path: BMI2 beside AVX2.
TBitWriter PutRange(const unsigned char* data, std::size_t size, const TCodeTable& table, bool byPairs,
                    unsigned longest, const std::uint32_t* pairs, TBitWriter writer) {
#if QUILEM_X86_DRAWS
    if (ActiveDrawPath() != dpPortable && HasBmi2())
        return PutRangeBmi2(data, size, table, byPairs, longest, pairs, writer);
#endif
    return PutRangePlain(data, size, table, byPairs, longest, pairs, writer);
}

} // namespace

TLiteralDeflate::TLiteralDeflate() : pairs_(std::size_t{1} << 16), lineStarts_(kLineStartSlots) {}

void TLiteralDeflate::FindRepeats(std::string_view data, const TByteCounts& counts) {
    repeats_.clear();
    std::fill(lineStarts_.begin(), lineStarts_.end(), kNoPosition);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();
    std::size_t done = 0; // the bytes before it are in a repeat
    for (const void* found = std::memchr(bytes, '\n', size); found != nullptr;) {
        const auto at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
        // A line that starts with a common byte (a letter) starts a line of letters, whose
        // repeats are chance ones that do not pay: only the others, headers and empty lines,
        // are looked up.
        if (at + 4 <= size && std::size_t{counts[bytes[at + 1]]} * kCommonShare < size) {
            // Read in one byte order on every processor, so that the slots, and so the repeats
            // found, are the same everywhere.
            const std::uint32_t key = std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                      std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
            std::uint32_t& slot = lineStarts_[(key * 2654435761u) >> (32 - kLineStartBits)];
            const std::uint32_t before = slot;
            slot = static_cast<std::uint32_t>(at);
            if (before != kNoPosition && at - before <= kMostDistance) {
                std::size_t length = SameBytes(bytes + before, bytes + at, std::min(size - at, kMostRepeat));
                std::size_t start = at;
                std::size_t from = before;
                while (start > done && from > 0 && length < kMostRepeat && bytes[start - 1] == bytes[from - 1]) {
                    --start;
                    --from;
                    ++length;
                }
                if (length >= kLeastRepeat) {
                    repeats_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint16_t>(length),
                                        static_cast<std::uint16_t>(at - before)});
                    done = start + length;
                }
            }
        }
        const std::size_t next = std::max(at + 1, done);
        found = next < size ? std::memchr(bytes + next, '\n', size - next) : nullptr;
    }
}

std::size_t TLiteralDeflate::Block(std::string_view data, char* out) {
    if (data.empty()) {
        // The last block, fixed codes, and its end of block: as zlib writes it.
        out[0] = 3;
        out[1] = 0;
        return 2;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const TByteCounts byteCounts = CountBytes(data);
    FindRepeats(data, byteCounts);
    std::array<std::uint32_t, kLiteralsAndLengths> counts{};
    std::copy(byteCounts.begin(), byteCounts.end(), counts.begin());
    counts[kEndOfBlock] = 1;
    std::array<std::uint32_t, kDistances> distanceCounts{};
    for (const TRepeat& repeat : repeats_) {
        // A run of one byte (a FASTQ record's quality line) leaves the counts at once: one count
        // taken down a byte at a time waits on its last store at every byte.
        const unsigned char* from = bytes + repeat.Start;
        const unsigned char* const end = from + repeat.Length;
        while (from < end) {
            const unsigned char byte = *from;
            const unsigned char* const runEnd = RunEnd(from + 1, end, byte);
            counts[byte] -= static_cast<std::uint32_t>(runEnd - from);
            from = runEnd;
        }
        ++counts[kLiterals + LengthCode(repeat.Length)];
        ++distanceCounts[DistanceCode(repeat.Distance)];
    }
    std::array<std::uint8_t, kLiteralsAndLengths> literalLengths;
    LimitedCodeLengths(counts.data(), kLiteralsAndLengths, kMostLiteralBits, literalLengths.data());
    // Without repeats, zlib's distance code for a block of literals: two codes of one bit. With
    // them, a second code where one distance alone would make an incomplete code.
    std::array<std::uint8_t, kDistances> distanceLengths{};
    distanceLengths[0] = distanceLengths[1] = 1;
    if (!repeats_.empty()) {
        std::size_t usedDistances = 0;
        for (const std::uint32_t count : distanceCounts)
            usedDistances += count != 0 ? 1 : 0;
        std::array<std::uint32_t, kDistances> codeCounts = distanceCounts;
        if (usedDistances < 2)
            ++codeCounts[codeCounts[0] == 0 ? 0 : 1];
        LimitedCodeLengths(codeCounts.data(), kDistances, kMostLiteralBits, distanceLengths.data());
    }
    std::size_t literalCodeCount = kLiteralsAndLengths;
    while (literalLengths[literalCodeCount - 1] == 0)
        --literalCodeCount;
    std::size_t distanceCodeCount = kDistances;
    while (distanceLengths[distanceCodeCount - 1] == 0)
        --distanceCodeCount;

    std::array<std::uint8_t, kWrittenLengths> written{};
    std::copy(literalLengths.begin(), literalLengths.begin() + static_cast<std::ptrdiff_t>(literalCodeCount),
              written.begin());
    std::copy(distanceLengths.begin(), distanceLengths.begin() + static_cast<std::ptrdiff_t>(distanceCodeCount),
              written.begin() + static_cast<std::ptrdiff_t>(literalCodeCount));
    std::array<TLengthOp, kWrittenLengths> ops;
    const std::size_t opCount = LengthOps(written, literalCodeCount + distanceCodeCount, ops);
    std::array<std::uint32_t, kCodeLengthSymbols> opCounts{};
    for (std::size_t i = 0; i < opCount; ++i)
        ++opCounts[ops[i].Symbol];
    // The code-length code must be complete; the lengths always hold at least two symbols (the
    // ones of the distance codes, and the zeros or the other lengths of the literals), but a
    // second symbol costs nothing where they would not.
    std::size_t usedOps = 0;
    for (const std::uint32_t count : opCounts)
        usedOps += count != 0 ? 1 : 0;
    if (usedOps < 2)
        ++opCounts[opCounts[0] == 0 ? 0 : 1];
    std::array<std::uint8_t, kCodeLengthSymbols> opLengths;
    LimitedCodeLengths(opCounts.data(), kCodeLengthSymbols, kMostCodeLengthBits, opLengths.data());
    std::size_t codeLengthCodes = kCodeLengthSymbols;
    while (codeLengthCodes > 4 && opLengths[kCodeLengthOrder[codeLengthCodes - 1]] == 0)
        --codeLengthCodes;

    // The size in bits, to choose between this block and a stored one.
    std::uint64_t bits = 3 + 5 + 5 + 4 + 3 * codeLengthCodes;
    for (std::size_t i = 0; i < opCount; ++i)
        bits += opLengths[ops[i].Symbol] + kExtraBits[ops[i].Symbol];
    for (std::size_t s = 0; s < kLiteralsAndLengths; ++s)
        bits += std::uint64_t{counts[s]} *
                (std::uint64_t{literalLengths[s]} + (s >= kLiterals ? kLengthExtra[s - kLiterals] : 0u));
    for (std::size_t d = 0; d < kDistances; ++d)
        bits += std::uint64_t{distanceCounts[d]} * (distanceLengths[d] + kDistanceExtra[d]);
    if ((bits + 7) / 8 >= data.size() + 5)
        return StoredBlock(data, out);

    const auto literalCodes = CanonicalCodes(literalLengths);
    const auto distanceCodes = CanonicalCodes(distanceLengths);
    const auto opCodes = CanonicalCodes(opLengths);
    TBitWriter writer(out);
    writer.Put(1 | 2 << 1, 3); // the last block, dynamic codes
    writer.Put(static_cast<std::uint32_t>(literalCodeCount - 257), 5);
    writer.Put(static_cast<std::uint32_t>(distanceCodeCount - 1), 5);
    writer.Put(static_cast<std::uint32_t>(codeLengthCodes - 4), 4);
    for (std::size_t i = 0; i < codeLengthCodes; ++i)
        writer.Put(opLengths[kCodeLengthOrder[i]], 3);
    for (std::size_t i = 0; i < opCount; ++i) {
        const std::uint8_t symbol = ops[i].Symbol;
        writer.Put(opCodes[symbol], opLengths[symbol]);
        if (kExtraBits[symbol] != 0)
            writer.Put(ops[i].Extra, kExtraBits[symbol]);
    }
    TCodeTable table;
    std::array<unsigned char, 256> used;
    std::size_t usedCount = 0;
    unsigned longest = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        table[b] = literalCodes[b] | std::uint32_t{literalLengths[b]} << 16;
        if (literalLengths[b] != 0)
            used[usedCount++] = static_cast<unsigned char>(b);
        longest = literalLengths[b] > longest ? literalLengths[b] : longest;
    }
    const bool byPairs = longest <= kMostPairBits && usedCount <= kMostPairBytes;
    if (byPairs)
        for (std::size_t f = 0; f < usedCount; ++f)
            for (std::size_t s = 0; s < usedCount; ++s) {
                const unsigned char first = used[f];
                const unsigned char second = used[s];
                pairs_[first | std::size_t{second} << 8] =
                    (literalCodes[first] | literalCodes[second] << literalLengths[first]) |
                    (std::uint32_t{literalLengths[first]} + literalLengths[second]) << kPairLengthShift;
            }
    std::size_t at = 0;
    for (const TRepeat& repeat : repeats_) {
        writer = PutRange(bytes + at, repeat.Start - at, table, byPairs, longest, pairs_.data(), writer);
        const std::size_t length = LengthCode(repeat.Length);
        writer.Put(literalCodes[kLiterals + length], literalLengths[kLiterals + length]);
        writer.Put(static_cast<std::uint32_t>(repeat.Length - kLengthBase[length]), kLengthExtra[length]);
        const std::size_t distance = DistanceCode(repeat.Distance);
        writer.Put(distanceCodes[distance], distanceLengths[distance]);
        writer.Put(static_cast<std::uint32_t>(repeat.Distance - kDistanceBase[distance]), kDistanceExtra[distance]);
        at = repeat.Start + repeat.Length;
    }
    writer = PutRange(bytes + at, data.size() - at, table, byPairs, longest, pairs_.data(), writer);
    writer.Put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
    return static_cast<std::size_t>(writer.End() - out);
}
