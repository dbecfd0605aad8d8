// Files read whole through the machine's file system: their bytes, however many reads they take,
// and the failures, each an EInOutError that carries the system's error beside its code.

#include "cli/input/file_reading.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/temp_folder.h"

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
        EXPECT_EQ(ReadWholeFile(SystemFileSystem(), name), c.Bytes);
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

INSTANTIATE_TEST_SUITE_P(Table, ReadWholeFileOf, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.Name); });

} // namespace
