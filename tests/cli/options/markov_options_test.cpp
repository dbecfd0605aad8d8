// The file of --chain read through the file system seam, on the fake file system: each way it
// cannot be read is a refusal of the option, naming the file and the reason. And the warning of a
// --like file too small for its --order.

#include "cli/options/markov_options.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cli/options/cli_options.h"
#include "engine/draw/kmer_counts.h"
#include "tests/support/command_case.h"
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

INSTANTIATE_TEST_SUITE_P(Table, ChainFile, testing::ValuesIn(kChainFileCases), TCaseName());

// The warning of a chain whose file is too small for its order: the words counted within each
// record, shared among the contexts, against some ten a context.
struct TSparseCase {
    const char* Name;
    std::uint32_t Order;
    std::vector<std::size_t> Records; // the letters of each record, drawn from a small source
    std::string Warning;              // empty: none
};

void PrintTo(const TSparseCase& c, std::ostream* out) {
    *out << c.Name;
}

class SparseChain : public testing::TestWithParam<TSparseCase> {};

TEST_P(SparseChain, WarnsBelowTenCountsAContext) {
    const TSparseCase& c = GetParam();
    TKmerCounts words(c.Order);
    std::uint32_t state = 11;
    for (const std::size_t letters : c.Records) {
        std::string record;
        for (std::size_t i = 0; i < letters; ++i) {
            state = state * 1664525u + 1013904223u;
            record += "acgt"[state >> 30];
        }
        words.Feed(record);
        words.EndRecord();
    }
    EXPECT_EQ(SparseChainWarning(words, "g.fa").value_or(""), c.Warning);
}

// clang-format off
const TSparseCase kSparseCases[] = {
    {"enough_for_the_order", 3, {20000}, ""},
    {"order_8_of_a_phage", 8, {48000},
     "warning: --order 8: g.fa holds 0.7 words of 9 letters for each of the 65536 contexts of 8 letters, too few: "
     "the chain copies stretches of the file; it supports order 6 (11.7 a context), where a chain wants 10 or more "
     "a context"},
    {"ten_a_context_exactly", 1, {41}, ""},
    {"one_short_of_ten_a_context", 1, {40},
     "warning: --order 1: g.fa holds 9.8 words of 2 letters for each of the 4 contexts of 1 letter, too few: the "
     "chain copies stretches of the file; it supports no order above 0, its composition alone, where a chain wants "
     "10 or more a context"},
    // Each record's first letter ends no word of 2: 20 records of 3 letters hold 40.
    {"words_within_records_only", 1, std::vector<std::size_t>(20, 3), ""},
    {"records_too_short_for_any_word", 1, std::vector<std::size_t>(60, 1),
     "warning: --order 1: g.fa holds 0.0 words of 2 letters for each of the 4 contexts of 1 letter, too few: the "
     "chain copies stretches of the file; it supports no order above 0, its composition alone, where a chain wants "
     "10 or more a context"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, SparseChain, testing::ValuesIn(kSparseCases), TCaseName());

} // namespace
