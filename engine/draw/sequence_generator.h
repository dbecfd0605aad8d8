#pragma once

// One record's sequence, in two stages: a pool of exactly 100 letters drawn without
// replacement from the composition, then every letter drawn with replacement from the pool.
// All randomness comes from the source handed in, in a fixed order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/draw/draw_path.h"
#include "engine/random/random_source.h"
#include "engine/vocabulary.h"

// Makes exactly 100 draws. Within the limit (each value 0..100, sum 100) the pool holds each
// letter as often as the composition says; for other compositions see the definition.
TPool BuildPool(const TComposition& composition, bool rna, TRandomSource& source);
// The same pool, built on `path` (one of the available ones) where a vector unit can build it;
// without one, as BuildPool builds it.
TPool BuildPoolWith(std::optional<TDrawPath> path, const TComposition& composition, bool rna, TRandomSource& source);

// Draws `count` letters from the pool into `out`, one draw each, in order.
void DrawLetters(const TPool& pool, TRandomSource& source, char* out, std::size_t count);
