// The file of --chain read through the file system seam, on the fake file system: each way it
// cannot be read is a refusal of the option, naming the file and the reason.

#include "cli/options/markov_options.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cli/options/cli_options.h"
#include "tests/support/fake_file_system.h"

namespace {

struct TChainFileCase {
    const char* Name;
    std::function<void(TFakeFileSystem&)> Setup;
    std::string Line;
};

void PrintTo(const TChainFileCase& c, std::ostream* out) {
    *out << c.Name;
}

class ChainFile : public testing::TestWithParam<TChainFileCase> {};

TEST_P(ChainFile, CannotBeReadIsARefusal) {
    const TChainFileCase& c = GetParam();
    TFakeFileSystem files;
    c.Setup(files);
    const std::vector<std::string> args{"-s", "1", "--chain", "c.chain", "-o", "x.fa"};
    const TCliParse parse = ReadCommandLine(args, files);
    EXPECT_EQ(parse.Action, acUsageError);
    ASSERT_EQ(parse.Errors.size(), 1u);
    EXPECT_EQ(parse.Errors[0].Line, c.Line);
}

const TChainFileCase kChainFileCases[] = {
    {"missing", [](TFakeFileSystem&) {}, "--chain: c.chain: No such file or directory"},
    {"refused", [](TFakeFileSystem& f) { f.Failing["open for reading c.chain"] = EACCES; },
     "--chain: c.chain: Permission denied"},
    {"read_fails",
     [](TFakeFileSystem& f) {
         f.Files["c.chain"] = "x";
         f.Failing["read c.chain"] = EIO;
     },
     "--chain: c.chain: Input/output error"},
    {"folder", [](TFakeFileSystem& f) { f.Folders.insert("c.chain"); }, "--chain: c.chain: Is a directory"},
    {"too_big", [](TFakeFileSystem& f) { f.Files["c.chain"] = std::string(16 * 1024 * 1024 + 1, 'x'); },
     "--chain: c.chain: no chain's text, at 16777217 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Table, ChainFile, testing::ValuesIn(kChainFileCases),
                         [](const testing::TestParamInfo<TChainFileCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
