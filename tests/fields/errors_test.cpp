#include "fields/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TFullStopCase {
    const char* name;
    std::string message;
    std::string shown;
};

class FullStop : public testing::TestWithParam<TFullStopCase> {};

} // namespace

TEST_P(FullStop, IsAddedAfterCharactersAboveTheFullStop) {
    EXPECT_EQ(WithFullStop(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStop,
    testing::Values(TFullStopCase{"digit", "I/O error 112", "I/O error 112."},
                    TFullStopCase{"letter", "Invalid filename", "Invalid filename."},
                    TFullStopCase{"slash_is_47", "ends in a slash/", "ends in a slash/."},
                    TFullStopCase{"full_stop_is_46", "already.", "already."},
                    TFullStopCase{"hyphen_is_45", "hyphen-", "hyphen-"},
                    TFullStopCase{"closing_parenthesis", "(closed)", "(closed)"},
                    TFullStopCase{"apostrophe", "'x'", "'x'"}, TFullStopCase{"blank", "blank ", "blank "},
                    TFullStopCase{"exclamation_mark", "bang!", "bang!"}, TFullStopCase{"empty", "", ""},
                    TFullStopCase{"byte_above_127", "\xE9", "\xE9."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Errors, InOutMessagesComeFromTheCodeTable) {
    EXPECT_EQ(EInOutError(2).Message(), "File not found");
    EXPECT_EQ(EInOutError(4).Message(), "Too many open files");
    EXPECT_EQ(EInOutError(101).Message(), "Disk full");
    EXPECT_EQ(EInOutError(106).Message(), "Invalid numeric input");
    EXPECT_EQ(EInOutError(1005).Message(), "I/O error 1005");
    EXPECT_EQ(EOutOfMemory().Message(), "Out of memory");
}

TEST(Errors, MessageHoldingANulIsKeptWhole) {
    const std::string text("'2\0' is not a valid integer value", 33);
    EXPECT_EQ(EConvertError(text).Message(), text);
}
