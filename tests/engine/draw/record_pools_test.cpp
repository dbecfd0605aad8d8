#include "engine/draw/record_pools.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

#include "draw_test_support.h"
#include "engine/random/random_jump.h"
#include "engine/run/batch_run.h"

namespace {

// Where each record starts, in records after the first: in order, or not.
struct TOrderCase {
    const char* Name;
    std::vector<std::uint32_t> Records;
};

const TOrderCase kOrders[] = {
    {"in_order", {0, 1, 2, 3, 4}},         {"odd_count", {0, 1, 2}},
    {"gap_after_a_pair", {0, 1, 5, 6, 7}}, {"gap_inside_a_pair", {0, 2, 3, 9}},
    {"same_record_twice", {0, 0, 1, 1}},   {"backwards", {4, 3, 2, 1, 0}},
};

const TComposition kCompositions[] = {{25, 25, 25, 25}, {70, 10, 10, 10}, {0, 0, 100, 0}, {30, 30, 30, 30}};

class RecordPools : public testing::TestWithParam<std::tuple<TDrawPath, TOrderCase>> {};

// Whatever the order of the records, each gets the pool that BuildPoolWith gives from its
// start, and the source stands after the pool's draws; within the limit or not, and in a run of
// every other record.
TEST_P(RecordPools, GiveEachRecordThePoolOfItsStart) {
    const auto& [path, order] = GetParam();
    if (!Available(path))
        GTEST_SKIP() << "this processor has no " << PathName(path);
    constexpr std::uint32_t kLength = 37;
    for (const std::uint32_t step : {1u, 2u})
        for (const TComposition& composition : kCompositions) {
            const TRandomJump record = RandomJump(DrawsPerRecord(kLength) * step);
            TRecordPools pools(path, composition, true, kLength, step);
            for (const std::uint32_t index : order.Records) {
                std::uint32_t start = 12345;
                for (std::uint32_t i = 0; i < index; ++i)
                    start = record.Apply(start);
                TRandomSource expectedSource;
                expectedSource.Seed(start);
                const TPool expected = BuildPoolWith(path, composition, true, expectedSource);
                TRandomSource source;
                source.Seed(start);
                const TPool& pool = pools.Next(source);
                EXPECT_EQ(std::string(pool.begin(), pool.end()), std::string(expected.begin(), expected.end()))
                    << "record " << index << ", a = " << int{composition.a} << ", step " << step;
                EXPECT_EQ(source.State(), expectedSource.State());
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Orders, RecordPools,
                         testing::Combine(testing::Values(dpPortable, dpAvx2, dpAvx512), testing::ValuesIn(kOrders)),
                         [](const auto& info) {
                             return std::string(PathName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).Name;
                         });

} // namespace
