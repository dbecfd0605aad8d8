/*
 * Checks the text form of a record shape in both directions: ShapeText writes one line per record,
 * and ParseShapeText reads such text back or throws EShapeTextError. The first tests build shapes
 * in code and compare the exact text. The table then starts from text: an accepted row must come
 * back byte for byte, and a refused row must give its exact message, line number included.
 */
#include "engine/run/shape_text.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

TEST(ShapeText, IsTheNamesAndLengthsLineByLine) {
    TRecordShape shape;
    shape.Add("chr1", 248956422);
    shape.Add("chrM", 16569);
    // 4294967295 is 2^32 - 1, the largest length the reader takes; the table refuses 4294967296.
    shape.Add("x", 4294967295u);
    EXPECT_EQ(ShapeText(shape), "chr1\t248956422\nchrM\t16569\nx\t4294967295\n");
    EXPECT_EQ(ShapeText(TRecordShape()), "");
}

TEST(ShapeText, GapsAreAThirdColumnOfTheirRecords) {
    TRecordShape shape;
    shape.Add("chr1", 300);
    shape.Add("chrM", 16569);
    shape.Add("chr2", 40);
    // Each gap is a record number counted from 1, then a begin and an exclusive end: {3, 39, 40}
    // covers just the last of chr2's 40 letters. Record 2 has no gap, so its line ends after the
    // length with no second tab.
    shape.SetGaps({{1, 0, 10}, {1, 200, 205}, {3, 39, 40}});
    EXPECT_EQ(ShapeText(shape), "chr1\t300\t0-10,200-205\nchrM\t16569\nchr2\t40\t39-40\n");
    EXPECT_EQ(ParseShapeText(ShapeText(shape)), shape);
}

TEST(ShapeText, AUniformShapeHasNone) {
    EXPECT_THROW(ShapeText(TRecordShape::Uniform(150, 3)), std::invalid_argument);
}

struct TTextCase {
    const char* Name;
    std::string Text;
    std::string Error; // empty: the text reads back into a shape whose text it is
};

class ShapeTextRead : public testing::TestWithParam<TTextCase> {};

TEST_P(ShapeTextRead, ReadsBackExactlyOrSaysWhy) {
    const TTextCase& c = GetParam();
    if (c.Error.empty()) {
        const TRecordShape shape = ParseShapeText(c.Text);
        // Comparing with the input text, not only shape with shape, also catches a reader that
        // accepts a second spelling of the same shape.
        EXPECT_EQ(ShapeText(shape), c.Text);
        EXPECT_EQ(ParseShapeText(ShapeText(shape)), shape);
        return;
    }
    try {
        ParseShapeText(c.Text);
        // Reached only if nothing was thrown; without it, a bad text that is accepted would pass
        // unnoticed.
        ADD_FAILURE() << "read";
    } catch (const EShapeTextError& error) {
        EXPECT_EQ(error.Message(), c.Error);
    }
}

const TTextCase kTextCases[] = {
    {"empty", "", ""},
    {"one_record", "chr1\t1\n", ""},
    {"longest_length", "a\t4294967295\n", ""},
    {"repeated_names_kept", "a\t5\na\t5\n", ""},
    {"several", "chr1\t248956422\nchr2\t242193529\nchrUn_KI270302v1\t2274\n", ""},
    {"no_final_line_end", "a\t5\nb\t6", "line 2: no line end"},
    {"no_tab", "a 5\n", "line 1: no tab between the name and the length"},
    {"empty_line", "a\t5\n\n", "line 2: no tab between the name and the length"},
    {"empty_name", "\t5\n", "line 1: not a name that can stand in a header"},
    {"name_with_blank", "a b\t5\n", "line 1: not a name that can stand in a header"},
    {"name_with_control_byte", "a\x01\t5\n", "line 1: not a name that can stand in a header"},
    {"third_column_of_no_gap", "a\t5\t0\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"gap", "a\t5\t1-3\n", ""},
    {"gaps_from_start_to_end", "chr1\t300\t0-10,50-70,299-300\nchr2\t5\nchr3\t9\t0-9\n", ""},
    {"gaps_touching", "a\t9\t1-3,3-5\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"gaps_out_of_order", "a\t9\t5-7,1-3\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"gap_past_the_length", "a\t9\t5-10\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"gap_empty", "a\t9\t5-5\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"gap_with_leading_zero", "a\t9\t01-3\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"gap_without_dash", "a\t9\t1\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"gaps_with_a_trailing_comma", "a\t9\t1-3,\n",
     "line 1: not the gaps of the record: BEGIN-END pairs in order, apart, within its length"},
    {"tab_without_gaps", "a\t9\t\n", "line 1: a tab with no gaps after it"},
    {"zero", "a\t0\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"leading_zero", "a\t05\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"sign", "a\t+5\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"over_32_bits", "a\t4294967296\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"no_length", "a\t\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"carriage_return", "a\t5\r\n", "line 1: not a length of 1 to 4294967295 in decimal"},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ShapeTextRead, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.Name); });

} // namespace
