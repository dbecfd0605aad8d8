#pragma once

// The words that every room of the engine speaks, at its bottom: a record's composition, its
// pool, how many draws a record takes (from a pool or from a Markov chain), and how often a long
// record lets the host in. Nothing here includes another engine header.

#include <array>
#include <cstddef>
#include <cstdint>

// Whole percentages of a, c, g and t; as numbers of letters in the pool.
struct TComposition {
    std::uint8_t a = 0;
    std::uint8_t c = 0;
    std::uint8_t g = 0;
    std::uint8_t t = 0;
};

constexpr std::size_t kPoolSize = 100;
using TPool = std::array<char, kPoolSize>;

// A record's letters are drawn and handed over in pieces that end at each multiple of this many
// letters; the run services the host's events at each such multiple and after each record.
constexpr std::uint32_t kNotifyEvery = 1000;

// Every record takes the 100 draws of its pool and one draw per letter.
constexpr std::uint64_t DrawsPerRecord(std::uint32_t length) {
    return kPoolSize + std::uint64_t{length};
}

// A record whose letters follow a Markov chain (markov_letters.h) has no pool: it takes one draw
// per letter, its first letters from the chain's start shares included, whatever the letters are.
constexpr std::uint64_t ChainDrawsPerRecord(std::uint32_t length) {
    return std::uint64_t{length};
}
