// --like FILE --order K as a user runs it: the refusals, the same bytes on every -j and layout,
// and --check of an order-2 run's report from another folder once FILE is gone.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

// Runs the command-line program as a child process in a fresh temporary folder and compares its
// exit status, standard error and output with what is expected. Each test first writes this small
// FASTA, or one like it, for --like to count. Two tables drive the refusals and the layouts, while
// the sparse-file warning and the report check are single tests. The report test goes in order: a
// run makes the report, FILE is removed, the check passes, then an edited report fails.
constexpr const char* kLike = ">one\nACGTTGCAACGGTTAACCGTAGCTAGGATCCA\nttagcaNNacgtuacg\n>two\nCCGGAATTCGCG\n";

// No row sets Exit, so the status compared is the one TCommandCase gives by default. Err is the
// whole of standard error, with its final newline.
const TCommandCase kRefusalCases[] = {
    {"order_without_like",
     {"--order", "2"},
     "quilem-cli: --order: goes only with --like, whose file the chain is "
     "counted from\n"},
    {"order_above_eight", {"--like", "like.fa", "--order", "9"}, "quilem-cli: --order: '9' is not an order 0..8\n"},
    {"order_negative", {"--like", "like.fa", "--order", "-1"}, "quilem-cli: --order: '-1' is not an order 0..8\n"},
    {"file_without_a_letter",
     {"--like", "empty.fa", "--order", "1"},
     "quilem-cli: --like: empty.fa: no a, c, g, t or u in a FASTA or FASTQ sequence\n"},
    {"chain_with_like",
     {"--like", "like.fa", "--chain", "x.chain"},
     "quilem-cli: --chain: the chain is read from its file; --like and --order cannot go with it\n"},
};

class MarkovRefusal : public testing::TestWithParam<TCommandCase> {};

TEST_P(MarkovRefusal, OneLineAndExitTwo) {
    const TCommandCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "like.fa", kLike);
    // Not an empty file: it has a record, but one of N alone, so there is nothing to count.
    // x.chain is not written, as its row is refused for the pair of options.
    WriteFile(folder / "empty.fa", ">none\nNNNN\n");
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_TRUE(result.Out.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MarkovRefusal, testing::ValuesIn(kRefusalCases), TCaseName());

// A file too small for the order is warned of on stderr, once, after the note of the chain; the
// run goes on, and its records still come out.
TEST(MarkovSparseFile, IsWarnedOfWithTheOrderItSupports) {
    TTempFolder folder;
    WriteFile(folder / "like.fa", kLike);
    // A paired run writes two files from one chain, and must still give the note and the warning
    // once each.
    for (const bool paired : {false, true}) {
        std::vector<std::string> args{"-s", "1", "--like", "like.fa", "--order", "2", "-o", "o.fq", "--fastq"};
        if (paired)
            args.insert(args.end(), {"--paired", "m.fq"});
        const TChildResult result = RunChild(CliPath(), args, folder.Path());
        EXPECT_EQ(result.ExitStatus, 0);
        // The N pair splits record one into runs of 38 and 8 letters, and record two has 12, which
        // makes 58. Words do not cross a split: 36 + 6 + 10 = 52 words of 3 over 16 contexts is
        // 3.25, shown as 3.3, and 37 + 7 + 11 = 55 words of 2 over 4 is 13.75, shown as 13.8. The
        // u counts as a t: 13 of 58 is 22 percent.
        EXPECT_EQ(result.Err,
                  "quilem-cli: chain of order 2, composition a=26 c=26 g=26 t=22 (from 58 letters of like.fa)\n"
                  "quilem-cli: warning: --order 2: like.fa holds 3.3 words of 3 letters for each of the 16 contexts "
                  "of 2 letters, too few: the chain copies stretches of the file; it supports order 1 (13.8 a "
                  "context), where a chain wants 10 or more a context\n");
        // -q silences the warning as well as the note of the chain.
        EXPECT_EQ(RunChild(CliPath(), With(args, {"-q"}), folder.Path()).Err, "");
    }
}

struct TLayoutCase {
    const char* Name;
    std::vector<std::string> Layout;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure, not
// the bytes of the struct.
void PrintTo(const TLayoutCase& c, std::ostream* out) {
    *out << c.Name;
}

const TLayoutCase kLayoutCases[] = {
    {"default_layout", {}},
    {"fasta_wrapped_upper_rna_prefix", {"--fasta", "-w", "13", "--upper", "--rna", "--prefix", "s"}},
    {"compressed", {"--fasta", "--compress"}},
};

class MarkovLayout : public testing::TestWithParam<TLayoutCase> {};

// Order 0 is --like alone; order 2 differs from it and is the same on 1, 2 and 5 threads.
TEST_P(MarkovLayout, SameBytesOnEveryThreadCount) {
    const TLayoutCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "like.fa", kLike);
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"-q", "-s", "9", "-l", "30000", "-n", "40", "--like", "like.fa"});
        args.insert(args.end(), c.Layout.begin(), c.Layout.end());
        const TChildResult result = RunChild(CliPath(), args, folder.Path());
        // ASSERT_EQ would not compile here, since it returns void and the lambda returns a string.
        // A failed run is recorded and its output still goes to the comparisons.
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        return result.Out;
    };
    const std::string pools = run({});
    EXPECT_EQ(run({"--order", "0"}), pools);
    const std::string chain = run({"--order", "2", "-j", "1"});
    // Without this, a program that ignored --order would pass the comparisons between thread
    // counts below.
    EXPECT_NE(chain, pools);
    EXPECT_EQ(run({"--order", "2", "-j", "2"}), chain);
    EXPECT_EQ(run({"--order", "2", "-j", "5"}), chain);
}

INSTANTIATE_TEST_SUITE_P(Table, MarkovLayout, testing::ValuesIn(kLayoutCases), TCaseName());

// The report holds the chain; the check needs neither FILE nor the run's folder.
TEST(MarkovReport, CheckFromAnotherFolderWithTheFileDeleted) {
    TTempFolder folder;
    WriteFile(folder / "like.fa", kLike);
    const TChildResult made = RunChild(CliPath(),
                                       {"-q", "-s", "4", "-l", "5000", "-n", "7", "--like", "like.fa", "--order", "2",
                                        "--fasta", "-o", "o.fa", "--report", "r.json"},
                                       folder.Path());
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    // From here on the check can only use what the run wrote: the report, the chain beside it and
    // o.fa.
    std::filesystem::remove(folder / "like.fa");
    const std::string report = ReadFile(folder / "r.json");
    EXPECT_NE(report.find("\"order\": 2"), std::string::npos);
    EXPECT_NE(report.find("quilem markov chain 1"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "r.json.chain"));
    // The check's working folder is a new, empty one, so o.fa cannot be found relative to it.
    TTempFolder elsewhere;
    const TChildResult check = RunChild(CliPath(), {"--check", folder / "r.json"}, elsewhere.Path());
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_NE(check.Err.find("o.fa holds its bytes"), std::string::npos) << check.Err;
    // A chain other than the one recorded is told.
    std::string edited = report;
    // The chain's text is a JSON string, so its line break stands in the report as a backslash and
    // an n. The four characters skipped are those two, the dash and the space, which leaves the
    // first character after them.
    const std::size_t at = edited.find("\\n- ") + 4;
    // Swapping for a different digit makes the edit a real change whatever stood there, and keeps
    // the length and the JSON intact.
    edited[at] = edited[at] == '1' ? '2' : '1';
    WriteFile(folder / "r.json", edited);
    // r.json.chain is untouched, so the mismatch comes from the text inside the report. It ends
    // with status 1, as a check that failed.
    const TChildResult changed = RunChild(CliPath(), {"--check", folder / "r.json"}, elsewhere.Path());
    EXPECT_EQ(changed.ExitStatus, 1);
    EXPECT_NE(changed.Err.find("its chain has SHA-256 "), std::string::npos) << changed.Err;
}

} // namespace
