#pragma once

// One record's sequence, in two stages: a pool of exactly 100 letters drawn without
// replacement from the composition, then every letter drawn with replacement from the pool.
// All randomness comes from the source handed in, in a fixed order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/draw_path.h"
#include "engine/random_source.h"

// Whole percentages of a, c, g and t; as numbers of letters in the pool.
struct TComposition {
    std::uint8_t a = 0;
    std::uint8_t c = 0;
    std::uint8_t g = 0;
    std::uint8_t t = 0;
};

constexpr std::size_t kPoolSize = 100;
using TPool = std::array<char, kPoolSize>;

// Letters follow the notification after every this many.
constexpr std::uint32_t kNotifyEvery = 1000;

// Makes exactly 100 draws. Within the limit (each value 0..100, sum 100) the pool holds each
// letter as often as the composition says; for other compositions see the definition.
TPool BuildPool(const TComposition& composition, bool rna, TRandomSource& source);
// The same pool, built on `path` (one of the available ones) where a vector unit can build it;
// without one, as BuildPool builds it.
TPool BuildPoolWith(std::optional<TDrawPath> path, const TComposition& composition, bool rna, TRandomSource& source);

// Draws `count` letters from the pool into `out`, one draw each, in order.
void DrawLetters(const TPool& pool, TRandomSource& source, char* out, std::size_t count);
