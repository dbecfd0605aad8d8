#include "engine/draw/pool_within_limit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "draw_test_support.h"
#include "engine/draw/draw_kernels.h"
#include "engine/draw/sequence_generator.h"
#include "engine/random/random_jump.h"
#include "engine/random/random_source.h"

namespace {

// The pool the long way: the draw area is laid out anew before every draw, the remaining a's
// first, then the c's, the g's and the t's, and the drawn slot's letter leaves it.
std::string PlainPool(const TComposition& composition, bool rna, TRandomSource& source) {
    int remaining[4] = {composition.a, composition.c, composition.g, composition.t};
    const char letters[4] = {'a', 'c', 'g', rna ? 'u' : 't'};
    std::string pool;
    for (int position = 0; position < 100; ++position) {
        std::vector<int> area;
        for (int letter = 0; letter < 4; ++letter)
            area.insert(area.end(), static_cast<std::size_t>(remaining[letter]), letter);
        const int letter = area[source.Draw(static_cast<std::uint32_t>(area.size()))];
        pool += letters[letter];
        --remaining[letter];
    }
    return pool;
}

struct TPoolCase {
    const char* Name;
    TComposition Composition;
    bool Rna;
};

void PrintTo(const TPoolCase& row, std::ostream* os) {
    *os << row.Name;
}

const TPoolCase kPoolCases[] = {
    {"even", {25, 25, 25, 25}, false},        {"even_as_rna", {25, 25, 25, 25}, true},
    {"skewed_to_a", {70, 10, 10, 10}, false}, {"only_a", {100, 0, 0, 0}, false},
    {"only_c", {0, 100, 0, 0}, false},        {"only_g", {0, 0, 100, 0}, false},
    {"only_t_as_rna", {0, 0, 0, 100}, true},  {"one_each_of_a_c_g", {1, 1, 1, 97}, false},
    {"no_t", {40, 30, 30, 0}, false},         {"only_c_and_t", {0, 50, 0, 50}, true},
    {"only_a_and_g", {99, 0, 1, 0}, false},
};

const TDrawPath kPaths[] = {dpPortable, dpAvx2, dpAvx512};

class BuildPoolWithinLimitTest : public testing::TestWithParam<std::tuple<TDrawPath, TPoolCase>> {};

TEST_P(BuildPoolWithinLimitTest, GivesThePoolAndTheStateOfOneDrawAtATime) {
    const auto [path, row] = GetParam();
    if (!Available(path))
        GTEST_SKIP() << "this processor has no " << PathName(path);
    for (const std::uint32_t start : StartStates()) {
        TRandomSource expectedSource;
        expectedSource.Seed(start);
        const std::string expected = PlainPool(row.Composition, row.Rna, expectedSource);
        TRandomSource source;
        source.Seed(start);
        const TPool pool = BuildPoolWithinLimitWith(path, row.Composition, row.Rna, source);
        EXPECT_EQ(std::string(pool.begin(), pool.end()), expected) << "from state " << start;
        EXPECT_EQ(source.State(), expectedSource.State()) << "from state " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Compositions, BuildPoolWithinLimitTest,
                         testing::Combine(testing::ValuesIn(kPaths), testing::ValuesIn(kPoolCases)),
                         [](const auto& info) {
                             return std::string(PathName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).Name;
                         });

using TPoolBuilder = std::function<TPool(const TComposition&, bool, TRandomSource&)>;

// 2000 random compositions with a sum of 100, DNA and RNA in turn, each from a random state.
void ExpectRandomCompositionsGiveThePoolOfOneDrawAtATime(const TPoolBuilder& build) {
    std::mt19937 generator(7);
    for (int i = 0; i < 2000; ++i) {
        // Three cuts of 0..100 make a composition with a sum of 100.
        std::uniform_int_distribution<int> cut(0, 100);
        int cuts[3] = {cut(generator), cut(generator), cut(generator)};
        std::sort(cuts, cuts + 3);
        const TComposition composition{static_cast<std::uint8_t>(cuts[0]), static_cast<std::uint8_t>(cuts[1] - cuts[0]),
                                       static_cast<std::uint8_t>(cuts[2] - cuts[1]),
                                       static_cast<std::uint8_t>(100 - cuts[2])};
        const bool rna = i % 2 == 1;
        const auto start = static_cast<std::uint32_t>(generator());
        TRandomSource expectedSource;
        expectedSource.Seed(start);
        const std::string expected = PlainPool(composition, rna, expectedSource);
        TRandomSource source;
        source.Seed(start);
        const TPool pool = build(composition, rna, source);
        ASSERT_EQ(std::string(pool.begin(), pool.end()), expected)
            << "composition " << cuts[0] << "/" << cuts[1] - cuts[0] << "/" << cuts[2] - cuts[1] << "/" << 100 - cuts[2]
            << " from state " << start;
        ASSERT_EQ(source.State(), expectedSource.State());
    }
}

class BuildPoolWithinLimitRandomTest : public testing::TestWithParam<TDrawPath> {};

TEST_P(BuildPoolWithinLimitRandomTest, RandomCompositionsGiveThePoolOfOneDrawAtATime) {
    const TDrawPath path = GetParam();
    if (!Available(path))
        GTEST_SKIP() << "this processor has no " << PathName(path);
    ExpectRandomCompositionsGiveThePoolOfOneDrawAtATime(
        [path](const TComposition& composition, bool rna, TRandomSource& source) {
            return BuildPoolWithinLimitWith(path, composition, rna, source);
        });
}

// A row of pools at once: the pool asked for stands at any place in the row, beside the pools
// of other states, and is the pool of one draw at a time wherever it stands.
TEST_P(BuildPoolWithinLimitRandomTest, RowsGiveThePoolsOfOneDrawAtATime) {
    const TDrawPath path = GetParam();
    if (!Available(path))
        GTEST_SKIP() << "this processor has no " << PathName(path);
    ExpectRandomCompositionsGiveThePoolOfOneDrawAtATime(
        [path](const TComposition& composition, bool rna, TRandomSource& source) {
            const std::uint32_t state = source.State();
            const std::size_t place = state % PoolRowSize(path);
            std::array<std::uint32_t, kMostPoolsInRow> states{};
            for (std::size_t i = 0; i < states.size(); ++i)
                states[i] = i == place ? state : (~state + static_cast<std::uint32_t>(i)) * 2654435761u;
            std::array<TPool, kMostPoolsInRow> pools{};
            BuildPoolRowWithinLimitWith(path, composition, rna, states.data(), pools.data());
            source.Seed(StateAfter(state, kPoolSize));
            return pools[place];
        });
}

#if QUILEM_X86_DRAWS
// Every pool of a row is the pool of one draw at a time, the first from state 0 and the last
// from the highest state: the vector loops hand the records between lanes and columns, and a
// record in the wrong column would pass the tests of one place in the row.
template <std::size_t kRow>
void ExpectEveryPoolOfTheRow(void (*build)(const TComposition&, bool, const std::uint32_t*, char*)) {
    std::mt19937 generator(11);
    for (const TPoolCase& row : kPoolCases) {
        std::array<std::uint32_t, kRow> states{};
        for (std::uint32_t& state : states)
            state = static_cast<std::uint32_t>(generator());
        states[0] = 0;
        states[kRow - 1] = 0xFFFFFFFFu;
        std::array<TPool, kRow> pools{};
        build(row.Composition, row.Rna, states.data(), reinterpret_cast<char*>(pools.data()));
        for (std::size_t i = 0; i < kRow; ++i) {
            TRandomSource source;
            source.Seed(states[i]);
            const std::string expected = PlainPool(row.Composition, row.Rna, source);
            EXPECT_EQ(std::string(pools[i].begin(), pools[i].end()), expected) << row.Name << ", pool " << i;
        }
    }
}

TEST(BuildPoolRowWithinLimitAvx2Test, EveryPoolOfTheRowIsThePoolOfOneDrawAtATime) {
    if (!Available(dpAvx2))
        GTEST_SKIP() << "this processor has no " << PathName(dpAvx2);
    ExpectEveryPoolOfTheRow<kPoolRowAvx2>(BuildPoolRowWithinLimitAvx2);
}

// The AVX-512 row needs AVX-512F and AVX-512BW alone, which some processors have without the
// rest of the AVX-512 path.
TEST(BuildPoolRowWithinLimitAvx512Test, EveryPoolOfTheRowIsThePoolOfOneDrawAtATime) {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw"))
        GTEST_SKIP() << "this processor has no AVX-512F and AVX-512BW";
    ExpectEveryPoolOfTheRow<kPoolRowAvx512>(BuildPoolRowWithinLimitAvx512);
}
#endif

// The plain C++ loop is the portable path only where the x86-64 loops are not built; it is
// proven on every machine all the same.
TEST(BuildPoolWithinLimitPlainTest, RandomCompositionsGiveThePoolOfOneDrawAtATime) {
    ExpectRandomCompositionsGiveThePoolOfOneDrawAtATime(
        [](const TComposition& composition, bool rna, TRandomSource& source) {
            TPool pool;
            BuildPoolWithinLimitPlain(composition, rna, source.State(), pool.data());
            for (std::size_t i = 0; i < kPoolSize; ++i)
                source.Draw(1);
            return pool;
        });
}

INSTANTIATE_TEST_SUITE_P(Paths, BuildPoolWithinLimitRandomTest, testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(PathName(info.param)); });

// BuildPool takes the active path for compositions within the limit.
TEST(BuildPoolTest, ACompositionWithinTheLimitGivesThePoolOfOneDrawAtATime) {
    TRandomSource expectedSource;
    expectedSource.Seed(0x2545F491u);
    const std::string expected = PlainPool({30, 20, 10, 40}, false, expectedSource);
    TRandomSource source;
    source.Seed(0x2545F491u);
    const TPool pool = BuildPool({30, 20, 10, 40}, false, source);
    EXPECT_EQ(std::string(pool.begin(), pool.end()), expected);
    EXPECT_EQ(source.State(), expectedSource.State());
}

} // namespace
