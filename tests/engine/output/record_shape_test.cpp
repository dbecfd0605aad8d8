/*
 * Checks the shape of a run: how many records it has, and their names, lengths and gaps. A shape
 * is either uniform, one length for a count of nameless records, or named and filled by Add. For
 * both kinds a record costs its length plus 100 draws, and the first record whose draws end past
 * 2^32 is the first to reuse any. Gaps are set after the records are added, since they are checked
 * against the lengths.
 */
#include "engine/output/record_shape.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TNamedRecord {
    std::string Name;
    std::uint32_t Length;
};

// Adds in list order, and that order gives the record numbers, starting at 1.
TRecordShape NamedShape(const std::vector<TNamedRecord>& records) {
    TRecordShape shape;
    for (const TNamedRecord& record : records)
        shape.Add(record.Name, record.Length);
    return shape;
}

TEST(RecordShape, UniformHoldsOneLengthAndNoNames) {
    const TRecordShape shape = TRecordShape::Uniform(150, 4294967295u);
    EXPECT_FALSE(shape.Named());
    EXPECT_EQ(shape.UniformLength(), 150u);
    EXPECT_EQ(shape.Count(), 4294967295u);
    EXPECT_EQ(shape.Length(4294967295u), 150u);
    EXPECT_EQ(shape.Name(7), "");
    EXPECT_EQ(shape.DrawsBefore(1), 0u);
    EXPECT_EQ(shape.DrawsBefore(3), 500u);
    EXPECT_EQ(shape.LettersBefore(3), 300u);
    EXPECT_EQ(shape.LongestLength(), 150u);
    // 250 draws a record: record 17179870 ends past draw 2^32.
    EXPECT_EQ(shape.FirstReusingDraws(), 17179870u);
    // 17179869 records of 250 draws end at 4294967250, still within 2^32 = 4294967296.
    EXPECT_EQ(TRecordShape::Uniform(150, 17179869).FirstReusingDraws(), std::nullopt);
    EXPECT_EQ(TRecordShape::Uniform(150, 0).LongestLength(), 0u);
}

TEST(RecordShape, NamedKeepsEachRecordsNameLengthAndDrawsBefore) {
    const TRecordShape shape = NamedShape({{"chr1", 248}, {"chrM", 0}, {"x", 4294967295u}, {"chr2", 17}});
    EXPECT_TRUE(shape.Named());
    EXPECT_EQ(shape.UniformLength(), std::nullopt);
    ASSERT_EQ(shape.Count(), 4u);
    const std::vector<std::string> names = {"chr1", "chrM", "x", "chr2"};
    const std::vector<std::uint32_t> lengths = {248, 0, 4294967295u, 17};
    for (std::uint32_t number = 1; number <= 4; ++number) {
        EXPECT_EQ(shape.Name(number), names[number - 1]) << number;
        EXPECT_EQ(shape.Length(number), lengths[number - 1]) << number;
    }
    // Each entry adds a length plus 100: 0, then 248 + 100 = 348, then 0 + 100 more = 448. Record
    // 3 takes the sum past 32 bits, so the totals need 64.
    const std::vector<std::uint64_t> draws = {0, 348, 448, 4294967843u, 4294967960u};
    const std::vector<std::uint64_t> letters = {0, 248, 248, 4294967543u, 4294967560u};
    // Number 5 is one past the last record and gives the totals of the whole shape.
    for (std::uint32_t number = 1; number <= 5; ++number) {
        EXPECT_EQ(shape.DrawsBefore(number), draws[number - 1]) << number;
        EXPECT_EQ(shape.LettersBefore(number), letters[number - 1]) << number;
    }
    EXPECT_EQ(shape.LongestLength(), 4294967295u);
    EXPECT_EQ(shape.FirstReusingDraws(), 3u);
}

TEST(RecordShape, NamedWithoutRecordsHasNone) {
    const TRecordShape shape;
    EXPECT_TRUE(shape.Named());
    EXPECT_EQ(shape.Count(), 0u);
    EXPECT_EQ(shape.DrawsBefore(1), 0u);
    EXPECT_EQ(shape.LongestLength(), 0u);
    EXPECT_EQ(shape.FirstReusingDraws(), std::nullopt);
}

// Record 2 ends exactly at draw 2^32, record 3 past it.
TEST(RecordShape, TheFirstRecordPastTheDrawsOfThePeriodReuses) {
    // 2147483548 + 100 is 2^31, so two such records use up 2^32 exactly and reuse nothing. An
    // empty third record still takes 100 draws, and those are reused.
    EXPECT_EQ(NamedShape({{"a", 2147483548u}, {"b", 2147483548u}}).FirstReusingDraws(), std::nullopt);
    EXPECT_EQ(NamedShape({{"a", 2147483548u}, {"b", 2147483548u}, {"c", 0}}).FirstReusingDraws(), 3u);
    EXPECT_EQ(NamedShape({{"a", 2147483548u}, {"b", 2147483549u}}).FirstReusingDraws(), 2u);
}

TEST(RecordShape, EqualShapesCompareEqual) {
    EXPECT_EQ(NamedShape({{"a", 1}, {"bc", 2}}), NamedShape({{"a", 1}, {"bc", 2}}));
    // Both sides have the same lengths and names that join to "abc", so the boundaries between
    // names have to count in the comparison.
    EXPECT_NE(NamedShape({{"a", 1}, {"bc", 2}}), NamedShape({{"ab", 1}, {"c", 2}}));
    EXPECT_NE(NamedShape({{"a", 1}, {"bc", 2}}), NamedShape({{"a", 2}, {"bc", 1}}));
    EXPECT_NE(TRecordShape::Uniform(1, 2), NamedShape({{"a", 1}, {"b", 1}}));
}

TEST(RecordShape, AUniformShapeTakesNoNamedRecords) {
    TRecordShape shape = TRecordShape::Uniform(10, 3);
    // The length equals the uniform one, and the record is refused all the same.
    EXPECT_THROW(shape.Add("a", 10), std::length_error);
}

struct TNameCase {
    const char* Name;
    std::string Text;
    bool Valid;
};

class RecordName : public testing::TestWithParam<TNameCase> {};

TEST_P(RecordName, StandsInAHeaderOrNot) {
    EXPECT_EQ(IsValidRecordName(GetParam().Text), GetParam().Valid);
}

// Unlike a prefix, a name may contain '>'. In the nul case the literal is split so that \0 doesn't
// take in the digit 1 as part of an octal escape, and the length 5 keeps the string from ending at
// the NUL.
const TNameCase kNameCases[] = {
    {"plain", "chr1", true},
    {"punctuation", "gi|123|ref|NC_000001.11|", true},
    {"every_printable_end", "!~", true},
    {"greater_than_inside", "a>b", true},
    {"empty", "", false},
    {"blank", "chr 1", false},
    {"tab", "chr\t1", false},
    {"carriage_return", "chr1\r", false},
    {"nul",
     std::string("chr\0"
                 "1",
                 5),
     false},
    {"escape", "\x1b[31m", false},
    {"delete", "chr\x7f", false},
    {"utf8", "chr\xc3\xa9", false},
    {"next_line",
     "a\xc2\x85"
     "b",
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordName, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<TNameCase>& info) { return std::string(info.param.Name); });

struct TGapCase {
    const char* Name;
    // Each gap is a record number from 1, then a start and an end counted from 0, with the end
    // itself outside the gap.
    std::vector<TRecordGap> Gaps;
    bool Taken;
};

// googletest calls this to print a case; without it the struct would show up as raw bytes.
void PrintTo(const TGapCase& c, std::ostream* out) {
    *out << c.Name;
}

// Records "a" of 10 letters, "b" of 0 and "c" of 5.
const TGapCase kGapCases[] = {
    {"none", {}, true},
    {"whole_records", {{1, 0, 10}, {3, 0, 5}}, true},
    {"several_in_one_record", {{1, 0, 2}, {1, 2, 3}, {1, 9, 10}}, true},
    {"record_zero", {{0, 0, 1}}, false},
    {"record_past_the_last", {{4, 0, 1}}, false},
    {"in_an_empty_record", {{2, 0, 1}}, false},
    {"past_the_record_end", {{1, 5, 11}}, false},
    {"empty", {{1, 5, 5}}, false},
    {"overlapping", {{1, 0, 5}, {1, 4, 6}}, false},
    {"records_out_of_order", {{3, 0, 1}, {1, 0, 1}}, false},
};

class RecordShapeGaps : public testing::TestWithParam<TGapCase> {};

TEST_P(RecordShapeGaps, AreTakenInOrderWithinTheirRecordsAndFoundByRecord) {
    const TGapCase& c = GetParam();
    TRecordShape shape = NamedShape({{"a", 10}, {"b", 0}, {"c", 5}});
    if (!c.Taken) {
        EXPECT_THROW(shape.SetGaps(c.Gaps), std::invalid_argument);
        // A refused list leaves no gaps behind, also where its first gap was fine, as in {1, 0, 5}
        // followed by {1, 4, 6}.
        EXPECT_TRUE(shape.AllGaps().empty());
        return;
    }
    shape.SetGaps(c.Gaps);
    std::vector<TRecordGap> found;
    for (std::uint32_t number = 1; number <= 3; ++number)
        for (const TRecordGap& gap : shape.Gaps(number)) {
            EXPECT_EQ(gap.Record, number);
            found.push_back(gap);
        }
    EXPECT_EQ(found, c.Gaps);
    // Gaps are part of a shape's value: it equals the gapless shape only when the list is empty.
    EXPECT_EQ(shape == NamedShape({{"a", 10}, {"b", 0}, {"c", 5}}), c.Gaps.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RecordShapeGaps, testing::ValuesIn(kGapCases),
                         [](const testing::TestParamInfo<TGapCase>& info) { return std::string(info.param.Name); });

} // namespace
