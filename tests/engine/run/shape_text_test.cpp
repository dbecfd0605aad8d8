#include "engine/run/shape_text.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

TEST(ShapeText, IsTheNamesAndLengthsLineByLine) {
    TRecordShape shape;
    shape.Add("chr1", 248956422);
    shape.Add("chrM", 16569);
    shape.Add("x", 4294967295u);
    EXPECT_EQ(ShapeText(shape), "chr1\t248956422\nchrM\t16569\nx\t4294967295\n");
    EXPECT_EQ(ShapeText(TRecordShape()), "");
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
        EXPECT_EQ(ShapeText(shape), c.Text);
        EXPECT_EQ(ParseShapeText(ShapeText(shape)), shape);
        return;
    }
    try {
        ParseShapeText(c.Text);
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
    {"third_column", "a\t5\t0\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"zero", "a\t0\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"leading_zero", "a\t05\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"sign", "a\t+5\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"over_32_bits", "a\t4294967296\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"no_length", "a\t\n", "line 1: not a length of 1 to 4294967295 in decimal"},
    {"carriage_return", "a\t5\r\n", "line 1: not a length of 1 to 4294967295 in decimal"},
};

INSTANTIATE_TEST_SUITE_P(Table, ShapeTextRead, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.Name); });

} // namespace
