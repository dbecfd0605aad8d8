// Files read whole through the machine's file system: their bytes, however many reads they take,
// and the failures, each an EInOutError that carries the system's error beside its code.

#include "cli/input/file_reading.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

struct TReadCase {
    const char* Name;
    const char* File;  // in the test's folder
    std::string Bytes; // written there first, unless the file is "missing" or "folder"
    int SystemError;   // 0 when the bytes read back
    int Code;
};

void PrintTo(const TReadCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReadWholeFileOf : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadWholeFileOf, GivesItsBytesOrTheSystemsError) {
    const TReadCase& c = GetParam();
    TTempFolder folder;
    const std::string name = folder / c.File;
    if (std::string(c.File) == "folder")
        std::filesystem::create_directory(name);
    else if (std::string(c.File) != "missing")
        WriteFile(name, c.Bytes);
    try {
        EXPECT_EQ(ReadWholeFile(SystemFileSystem(), name, 1 << 20), c.Bytes);
        EXPECT_EQ(c.SystemError, 0);
    } catch (const EInOutError& failure) {
        EXPECT_EQ(failure.SystemError, c.SystemError);
        EXPECT_EQ(failure.IoErrorCode, c.Code);
        EXPECT_EQ(ReadFailureText("r.json", failure), "read r.json: " + std::string(std::strerror(c.SystemError)));
    }
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

const TReadCase kReadCases[] = {
    {"empty", "empty", "", 0, 0},
    {"some_bytes", "some", "{\"seed\": 5}\n", 0, 0},
    {"many_reads", "many", Pattern(200001), 0, 0},
    {"missing", "missing", "", ENOENT, 3},
    {"folder", "folder", "", EISDIR, 5},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadWholeFileOf, testing::ValuesIn(kReadCases), TCaseName());

// What is no regular file is refused for what it is, at once: a FIFO without a writer is never
// waited for, and a file is never read past the bound, whatever its size is said to be.
struct TRefusalCase {
    const char* Name;
    std::string Shell;  // run in the test's folder, making "f"
    std::uint64_t Most; // the bound of the read
    std::string Bytes;  // read back; empty when refused with Refusal
    std::string Refusal = {};
};

void PrintTo(const TRefusalCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReadWholeFileRefuses : public testing::TestWithParam<TRefusalCase> {};

TEST_P(ReadWholeFileRefuses, WhatIsNoRegularFileOrTooLarge) {
    const TRefusalCase& c = GetParam();
    TTempFolder folder;
    Shell(folder, c.Shell);
    try {
        EXPECT_EQ(ReadWholeFile(SystemFileSystem(), folder / "f", c.Most), c.Bytes);
        EXPECT_EQ(c.Refusal, "");
    } catch (const EFileRefused& refused) {
        EXPECT_EQ(refused.Message(), c.Refusal);
    }
}

const TRefusalCase kRefusalCases[] = {
    {"fifo", "mkfifo f", 100, "", "a FIFO or a socket, not a regular file"},
    {"dev_zero", "ln -s /dev/zero f", 100, "", "a device, not a regular file"},
    {"link_to_a_fifo", "mkfifo g && ln -s g f", 100, "", "a FIFO or a socket, not a regular file"},
    {"link_to_a_link_to_dev_null", "ln -s /dev/null g && ln -s g f", 100, "", "a device, not a regular file"},
    {"at_the_bound", "printf 0123456789 > f", 10, "0123456789"},
    {"one_byte_past_the_bound", "printf 0123456789 > f", 9, "", "more than 9 bytes"},
    {"past_the_bound_of_nothing", "printf x > f", 0, "", "more than 0 bytes"},
    // The system's files say a size of 0, and hold more.
    {"larger_than_its_size_says", "ln -s /proc/self/mountinfo f", 8, "", "more than 8 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadWholeFileRefuses, testing::ValuesIn(kRefusalCases), TCaseName());

} // namespace
