/*
 * Checks the wording of error messages and the codes kept beside them. Two tables drive
 * parameterized tests, one for the full stop put after a message and one for the text chosen by an
 * input/output code; single tests then cover the fixed out-of-memory text, a message with a NUL
 * inside and an error extended by a second line. The last of these joins both subjects, since an
 * extended message is itself passed through WithFullStop.
 */
#include "fields/errors.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

struct TFullStopCase {
    const char* Name;
    std::string message;
    std::string shown;
};

class FullStop : public testing::TestWithParam<TFullStopCase> {};

} // namespace

TEST_P(FullStop, IsAddedAfterCharactersAboveTheFullStop) {
    EXPECT_EQ(WithFullStop(GetParam().message), GetParam().shown);
}

// The last byte decides: above 46, the code of the full stop, one is added, otherwise the text
// stays as it is. So "/" (47) gets one and "-" (45) does not, and an empty text stays empty. The
// byte 0xE9 must compare as 233; read as a signed char it would be -23 and get none.
INSTANTIATE_TEST_SUITE_P(Messages, FullStop,
                         testing::Values(TFullStopCase{"digit", "I/O error 112", "I/O error 112."},
                                         TFullStopCase{"letter", "Invalid filename", "Invalid filename."},
                                         TFullStopCase{"slash_is_47", "ends in a slash/", "ends in a slash/."},
                                         TFullStopCase{"full_stop_is_46", "already.", "already."},
                                         TFullStopCase{"hyphen_is_45", "hyphen-", "hyphen-"},
                                         TFullStopCase{"closing_parenthesis", "(closed)", "(closed)"},
                                         TFullStopCase{"apostrophe", "'x'", "'x'"},
                                         TFullStopCase{"blank", "blank ", "blank "},
                                         TFullStopCase{"exclamation_mark", "bang!", "bang!"},
                                         TFullStopCase{"empty", "", ""},
                                         TFullStopCase{"byte_above_127", "\xE9", "\xE9."}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Name becomes part of the test's name, so it must be unique in the table and hold only letters,
// digits and underscores.
struct TInOutCase {
    const char* Name;
    std::int32_t code;
    const char* message;
};

class InOutMessages : public testing::TestWithParam<TInOutCase> {};

TEST_P(InOutMessages, ComeFromTheCodeTable) {
    const EInOutError error(GetParam().code);
    EXPECT_EQ(error.Message(), GetParam().message);
    EXPECT_EQ(error.IoErrorCode, GetParam().code);
}

// Codes without a text of their own, such as 103, fall back to "I/O error " and the number.
INSTANTIATE_TEST_SUITE_P(Codes, InOutMessages,
                         testing::Values(TInOutCase{"file_not_found", 2, "File not found"},
                                         TInOutCase{"invalid_filename", 3, "Invalid filename"},
                                         TInOutCase{"too_many_open_files", 4, "Too many open files"},
                                         TInOutCase{"file_access_denied", 5, "File access denied"},
                                         TInOutCase{"disk_full", 101, "Disk full"},
                                         TInOutCase{"invalid_numeric_input", 106, "Invalid numeric input"},
                                         TInOutCase{"file_not_open_has_no_text", 103, "I/O error 103"},
                                         TInOutCase{"no_space_has_no_text", 112, "I/O error 112"},
                                         TInOutCase{"any_other_code", 1005, "I/O error 1005"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Errors, OutOfMemoryHasItsMessage) {
    EXPECT_EQ(EOutOfMemory().Message(), "Out of memory");
}

TEST(Errors, MessageHoldingANulIsKeptWhole) {
    // The explicit length of 33 counts the NUL; without it the string would end there, after two
    // characters.
    const std::string text("'2\0' is not a valid integer value", 33);
    EXPECT_EQ(EConvertError(text).Message(), text);
}

// The system's error number rides beside the code, and a second line keeps both: the first line
// stays the code's message, with its full stop.
TEST(Errors, InOutErrorKeepsTheSystemErrorAndTakesASecondLine) {
    const EInOutError failure(112, 28);
    EXPECT_EQ(failure.Message(), "I/O error 112");
    EXPECT_EQ(failure.SystemError, 28);
    // Built from the first error, so 112 and 28 must carry over.
    const EInOutError told(failure, "out.txt: No space left on device; it holds the first 10 whole records");
    EXPECT_EQ(WithFullStop(told.Message()),
              "I/O error 112.\nout.txt: No space left on device; it holds the first 10 whole records.");
    EXPECT_EQ(told.IoErrorCode, 112);
    EXPECT_EQ(told.SystemError, 28);
}
