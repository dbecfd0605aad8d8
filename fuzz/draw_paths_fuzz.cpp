// The draw paths against each other and against one draw at a time: for any composition
// (within the limit or not), DNA or RNA, start state and number of letters, every path this
// processor runs builds the same pool, draws the same letters and leaves the same state.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/draw/draw_path.h"
#include "engine/draw/letter_draw.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_source.h"
#include "fuzz_input.h"

namespace {

// One letter at a time, the way the letters are defined.
std::string LettersOneAtATime(const TPool& pool, TRandomSource& source, std::size_t count) {
    std::string letters(count, '\0');
    for (char& letter : letters)
        letter = pool[source.Draw(kPoolSize)];
    return letters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    // Mostly compositions within the limit (sum 100), where the vector pools run.
    TComposition composition;
    if (input.Byte() & 1) {
        composition = {input.Byte(), input.Byte(), input.Byte(), input.Byte()};
    } else {
        const std::uint8_t a = input.Byte() % 101;
        const std::uint8_t c = input.Byte() % static_cast<std::uint8_t>(101 - a);
        const std::uint8_t g = input.Byte() % static_cast<std::uint8_t>(101 - a - c);
        composition = {a, c, g, static_cast<std::uint8_t>(100 - a - c - g)};
    }
    const bool rna = input.Byte() & 1;
    const std::uint32_t state = input.Word();
    const std::size_t count = input.Word() % 5000;

    TRandomSource model;
    model.Seed(state);
    const TPool modelPool = BuildPoolWith(dpPortable, composition, rna, model);
    const std::string modelLetters = LettersOneAtATime(modelPool, model, count);

    for (const TDrawPath path : AvailableDrawPaths()) {
        TRandomSource source;
        source.Seed(state);
        const TPool pool = BuildPoolWith(path, composition, rna, source);
        std::string letters(count, '\0');
        DrawLettersWith(path, pool, source, letters.data(), count);
        if (pool != modelPool || letters != modelLetters || source.State() != model.State())
            std::abort();
    }
    return 0;
}
