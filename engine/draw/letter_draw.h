#pragma once

// The letters of a sequence drawn in vector lanes: lanes start i draws ahead and step by the
// number of lanes, so that every path gives the letters and leaves the state of the plain loop
// `out[i] = pool[source.Draw(100)]`.

#include <cstddef>
#include <cstdint>

#include "engine/draw/draw_path.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"
#include "engine/random/random_source.h"

// Draws `count` letters with the given path, which must be one of the available ones.
void DrawLettersWith(TDrawPath path, const TPool& pool, TRandomSource& source, char* out, std::size_t count);

// The letters of many records of one length on one path, as DrawLettersWith draws them: the
// loop and the jump over a record's draws are chosen once, not at every record, which short
// records would feel.
class TRecordLetters {
public:
    TRecordLetters(TDrawPath path, std::uint32_t length);
    // Draws the record's `length` letters from `pool` into `out`.
    void Draw(const TPool& pool, TRandomSource& source, char* out) const {
        const std::uint32_t state = source.State();
        kernel_(pool.data(), state, out, length_);
        source.Seed(jump_.Apply(state));
    }
    std::uint32_t Length() const { return length_; }

private:
    void (*const kernel_)(const char*, std::uint32_t, char*, std::size_t);
    const std::uint32_t length_;
    const TRandomJump jump_;
};
