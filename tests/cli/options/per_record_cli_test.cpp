// --like FILE --per-record as a user runs it: the refusals, records of FILE's names and lengths
// each composed like its own record and not like the file, the same bytes on every -j, layout and
// slice, --shape beside it by name and with FILE's gaps, readers of the output, and --check of
// its report from another folder once FILE is gone.

#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

// `length` letters drawn from a, c, g and t with these weights.
std::string Letters(std::size_t length, std::array<int, 4> weights, unsigned seed) {
    std::mt19937 random(seed);
    std::discrete_distribution<int> letter(weights.begin(), weights.end());
    std::string letters;
    for (std::size_t i = 0; i < length; ++i)
        letters += "ACGT"[letter(random)];
    return letters;
}

std::string Wrapped(const std::string& letters) {
    std::string lines;
    for (std::size_t at = 0; at < letters.size(); at += 60)
        lines += letters.substr(at, 60) + "\n";
    return lines;
}

// A GC-rich record, an AT-rich one with a run of N, a short one and one that is N alone, much as a
// genome's chromosome, plasmid, fragment and gap scaffold.
std::string Genome() {
    const std::string rich = Letters(40000, {1, 4, 4, 1}, 1);
    const std::string poor = Letters(15000, {4, 1, 1, 4}, 2);
    return ">rich chromosome\n" + Wrapped(rich) + ">poor plasmid\n" + Wrapped(poor.substr(0, 7000)) +
           std::string(500, 'N') + "\n" + Wrapped(poor.substr(7000)) + ">short\nACGTTA\n>gap\nNNNNNNNNNN\n";
}

// The records of a FASTA on one line a record: name and letters.
std::vector<std::pair<std::string, std::string>> Records(const std::string& fasta) {
    std::vector<std::pair<std::string, std::string>> records;
    for (std::size_t at = 0; at < fasta.size();) {
        const std::size_t header = fasta.find('\n', at);
        const std::size_t end = fasta.find('\n', header + 1);
        records.emplace_back(fasta.substr(at + 1, header - at - 1), fasta.substr(header + 1, end - header - 1));
        at = end + 1;
    }
    return records;
}

double GcShare(const std::string& letters) {
    const auto gc = std::count_if(letters.begin(), letters.end(),
                                  [](char c) { return c == 'c' || c == 'g' || c == 'C' || c == 'G'; });
    const auto acgt = std::count_if(letters.begin(), letters.end(), [](char c) {
        return c == 'a' || c == 'c' || c == 'g' || c == 't' || c == 'A' || c == 'C' || c == 'G' || c == 'T';
    });
    return static_cast<double>(gc) / static_cast<double>(acgt);
}

const TCommandCase kRefusalCases[] = {
    {"without_like",
     {"--per-record"},
     "quilem-cli: --per-record: goes only with --like, in whose records the chains "
     "are counted\n"},
    {"standard_input",
     {"--like", "-", "--per-record"},
     "quilem-cli: --per-record: reads the file of --like more than once, and the standard input can be read once\n"},
    {"length",
     {"--like", "g.fa", "--per-record", "-l", "5"},
     "quilem-cli: -l: cannot go with --per-record, whose records are those of --like's file, each of its own "
     "length\n"},
    {"count_without_a_slice",
     {"--like", "g.fa", "--per-record", "--count", "2"},
     "quilem-cli: --count: cannot go with --per-record, whose records are those of --like's file, but for the "
     "records of a slice, with --first-record\n"},
    {"paired",
     {"--like", "g.fa", "--per-record", "--fastq", "--paired", "m.fq"},
     "quilem-cli: --paired: cannot go with --per-record, which gives each record its own name, length and chain: "
     "write the records to one file\n"},
    {"slice_past_the_last_record",
     {"--like", "g.fa", "--per-record", "--first-record", "5"},
     "quilem-cli: --per-record: --first-record 5 is past the last record of g.fa, 4\n"},
    {"shape_record_not_in_the_file",
     {"--like", "g.fa", "--per-record", "--shape", "other.txt"},
     "quilem-cli: --per-record: the record chrX of other.txt is not among the records of g.fa, whose chains its "
     "records take by name\n"},
    {"empty_record",
     {"--like", "empty.fa", "--per-record", "--order", "2"},
     "quilem-cli: --like: empty.fa: line 3: a record without letters\n"},
};

class PerRecordRefusal : public testing::TestWithParam<TCommandCase> {};

TEST_P(PerRecordRefusal, OneLineAndExitTwo) {
    const TCommandCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "g.fa", Genome());
    WriteFile(folder / "other.txt", "rich\t100\nchrX\t5\n");
    WriteFile(folder / "empty.fa", ">a\nACGT\n>b\n>c\nAC\n");
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_TRUE(result.Out.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PerRecordRefusal, testing::ValuesIn(kRefusalCases), TCaseName());

// Every record has its record's name and length and, at every order, the GC share of its own
// record, where the chain of the whole file gives each the file's; a record of N alone takes the
// file's chain, and a record shorter than its order the chain that its few letters give.
TEST(PerRecord, EachRecordIsComposedLikeItsOwnRecord) {
    TTempFolder folder;
    WriteFile(folder / "g.fa", Genome());
    for (const std::string order : {"0", "1", "3", "8"}) {
        const TChildResult result =
            RunChild(CliPath(), {"-s", "3", "--like", "g.fa", "--order", order, "--per-record", "--fasta", "-w", "0"},
                     folder.Path());
        ASSERT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_NE(result.Err.find("chains of order " + order + ", one counted in each of 4 records"), std::string::npos)
            << result.Err;
        // Only the short record is too short for orders 1 and 3; at 8 the two long ones are too, and
        // the record of N copies nothing.
        const std::string sparse = order == "8" ? "3 of the 4 records" : order != "0" ? "1 of the 4 records" : "";
        EXPECT_EQ(result.Err.find("warning: --order " + order + " --per-record: " + sparse) != std::string::npos,
                  !sparse.empty())
            << result.Err;
        const auto records = Records(result.Out);
        ASSERT_EQ(records.size(), 4u) << order;
        EXPECT_EQ(records[0].first, "rich");
        EXPECT_EQ(records[0].second.size(), 40000u);
        EXPECT_EQ(records[1].first, "poor");
        EXPECT_EQ(records[1].second.size(), 15500u);
        EXPECT_EQ(records[2].second.size(), 6u);
        EXPECT_EQ(records[3].first, "gap");
        EXPECT_EQ(records[3].second.size(), 10u);
        EXPECT_NEAR(GcShare(records[0].second), 0.8, 0.03) << order;
        EXPECT_NEAR(GcShare(records[1].second), 0.2, 0.03) << order;
        // Without --per-record the record follows the whole file's chain, far richer in g and c.
        const TChildResult pooled = RunChild(
            CliPath(), {"-s", "3", "--like", "g.fa", "--order", order, "--shape", "g.fa", "--fasta", "-w", "0"},
            folder.Path());
        ASSERT_EQ(pooled.ExitStatus, 0) << pooled.Err;
        const auto mixed = Records(pooled.Out);
        EXPECT_GT(GcShare(mixed[1].second.substr(0, 7000)), 0.35) << order;
    }
}

struct TLayoutCase {
    const char* Name;
    std::vector<std::string> Layout;
    const char* Output;
    bool Compressed = false;
};

void PrintTo(const TLayoutCase& c, std::ostream* out) {
    *out << c.Name;
}

const TLayoutCase kLayoutCases[] = {
    {"desktop_layout", {}, "o.txt"},
    {"fasta_wrapped_upper_rna_prefix", {"--fasta", "-w", "13", "--upper", "--rna", "--prefix", "s"}, "o.fa"},
    {"compressed", {"--fasta", "--no-eof-block"}, "o.fa.gz", true},
    {"with_the_gaps_of_its_shape", {"--fasta", "--shape", "g.fa"}, "o.fa"},
};

class PerRecordLayout : public testing::TestWithParam<TLayoutCase> {};

// One set of bytes on 1, 2 and 5 threads and from slices joined, with small work items that cut
// the long records into pieces.
TEST_P(PerRecordLayout, SameBytesOnEveryThreadCountAndFromSlicesJoined) {
    const TLayoutCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "g.fa", Genome());
    const auto run = [&](std::vector<std::string> args, bool decompress = false) {
        args.insert(args.end(), {"-q", "-s", "8", "--like", "g.fa", "--order", "2", "--per-record", "-o", c.Output});
        args.insert(args.end(), c.Layout.begin(), c.Layout.end());
        const TChildResult result = RunChild(CliPath(), args, folder.Path());
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        if (decompress)
            return RunChild("/bin/sh", {"-c", std::string("gzip -dc < ") + c.Output}, folder.Path()).Out;
        return ReadFile(folder / c.Output);
    };
    const std::string whole = run({"-j", "1"});
    EXPECT_GT(whole.size(), c.Compressed ? 10000u : 55000u);
    EXPECT_TRUE(run({"-j", "2"}) == whole);
    EXPECT_TRUE(run({"-j", "5"}) == whole);
    const std::string letters = c.Compressed ? run({"-j", "2"}, true) : whole;
    std::string joined = run({"-j", "3", "--first-record", "1", "-n", "1"}, c.Compressed);
    joined += run({"-j", "1", "--first-record", "2", "-n", "2"}, c.Compressed);
    joined += run({"-j", "4", "--first-record", "4"}, c.Compressed);
    EXPECT_TRUE(joined == letters);
}

INSTANTIATE_TEST_SUITE_P(Table, PerRecordLayout, testing::ValuesIn(kLayoutCases), TCaseName());

// With --shape of the same FASTA, the runs of N stand at their places and samtools reads the
// output by its index; with --shape of other records, each takes the chain of its name.
TEST(PerRecordShape, GapsStayAndRecordsTakeTheChainsOfTheirNames) {
    TTempFolder folder;
    WriteFile(folder / "g.fa", Genome());
    WriteFile(folder / "sizes.txt", "poor\t20000\nrich\t30000\n");
    const TChildResult made = RunChild(CliPath(),
                                       {"-q", "-s", "6", "--like", "g.fa", "--order", "4", "--per-record", "--shape",
                                        "g.fa", "--fasta", "--index", "-o", "o.fa", "-j", "3"},
                                       folder.Path());
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    const TChildResult gap = RunChild("/usr/bin/samtools", {"faidx", "o.fa", "poor:7001-7500"}, folder.Path());
    ASSERT_EQ(gap.ExitStatus, 0) << gap.Err;
    EXPECT_EQ(gap.Out, ">poor:7001-7500\n" + Wrapped(std::string(500, 'N')));
    // The letters beside the gap are drawn, and the record of N alone is all gap.
    const TChildResult around =
        RunChild("/usr/bin/samtools", {"faidx", "o.fa", "poor:7000-7000", "poor:7501-7501", "gap"}, folder.Path());
    ASSERT_EQ(around.ExitStatus, 0) << around.Err;
    const auto beside = Records(around.Out);
    ASSERT_EQ(beside.size(), 3u) << around.Out;
    EXPECT_NE(std::string("ACGT").find(beside[0].second), std::string::npos) << around.Out;
    EXPECT_NE(std::string("ACGT").find(beside[1].second), std::string::npos) << around.Out;
    EXPECT_EQ(beside[2].second, "NNNNNNNNNN");
    const TChildResult seqkit = RunChild("/usr/bin/seqkit", {"fx2tab", "-n", "-l", "-B", "N", "o.fa"}, folder.Path());
    ASSERT_EQ(seqkit.ExitStatus, 0) << seqkit.Err;
    EXPECT_NE(seqkit.Out.find("poor\t15500\t3.23"), std::string::npos) << seqkit.Out;

    const TChildResult sized = RunChild(
        CliPath(), {"-q", "-s", "6", "--like", "g.fa", "--per-record", "--shape", "sizes.txt", "--fasta", "-w", "0"},
        folder.Path());
    ASSERT_EQ(sized.ExitStatus, 0) << sized.Err;
    const auto records = Records(sized.Out);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, "poor");
    EXPECT_EQ(records[0].second.size(), 20000u);
    EXPECT_NEAR(GcShare(records[0].second), 0.2, 0.02);
    EXPECT_NEAR(GcShare(records[1].second), 0.8, 0.02);
}

// The report holds the chains, in it or beside it, and the shape with its gaps: the check needs
// neither FILE nor the run's folder, and tells chains other than the ones recorded.
TEST(PerRecordReport, CheckFromAnotherFolderWithTheFileDeleted) {
    TTempFolder folder;
    WriteFile(folder / "g.fa", Genome());
    for (const std::string order : {"1", "6"}) {
        const TChildResult made =
            RunChild(CliPath(),
                     {"-q", "-s", "4", "--like", "g.fa", "--order", order, "--per-record", "--shape", "g.fa",
                      "--first-record", "2", "--fasta", "--compress", "-o", "o.fa.gz", "--report", "r.json"},
                     folder.Path());
        ASSERT_EQ(made.ExitStatus, 0) << made.Err;
        const std::string report = ReadFile(folder / "r.json");
        EXPECT_NE(report.find("\"per_record\": true"), std::string::npos);
        EXPECT_NE(report.find("poor\\t15500\\t7000-7500\\n"), std::string::npos);
        EXPECT_EQ(report.find("\"text\": \"quilem record chains 1") != std::string::npos, order == "1");
        std::filesystem::rename(folder / "g.fa", folder / "g.fa.away");
        TTempFolder elsewhere;
        const TChildResult check = RunChild(CliPath(), {"--check", folder / "r.json"}, elsewhere.Path());
        EXPECT_EQ(check.ExitStatus, 0) << check.Err;
        EXPECT_NE(check.Err.find("o.fa.gz holds its bytes"), std::string::npos) << check.Err;
        std::filesystem::rename(folder / "g.fa.away", folder / "g.fa");
        // A chain of a record changed in the file beside the report, which is what the check reads
        // when the report holds no text.
        if (order == "6") {
            std::string chains = ReadFile(folder / "r.json.chain");
            const std::size_t row = chains.find("\naaaaaa ") + 8;
            chains[row] = chains[row] == '1' ? '2' : '1';
            WriteFile(folder / "r.json.chain", chains);
            const TChildResult changed = RunChild(CliPath(), {"--check", folder / "r.json"}, elsewhere.Path());
            EXPECT_EQ(changed.ExitStatus, 1);
            EXPECT_NE(changed.Err.find("its chain has SHA-256 "), std::string::npos) << changed.Err;
        }
    }
}

} // namespace
