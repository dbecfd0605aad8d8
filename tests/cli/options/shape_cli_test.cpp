// --shape FILE as a user runs it: the rules and refusals, the same bytes on every -j and from
// slices joined, an index that samtools agrees with, a random genome shaped and composed like a
// FASTA, and --check of a shaped run's report from another folder once FILE is gone.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/app/cli_app.h"
#include "cli/options/cli_options.h"
#include "cli/provenance/run_report.h"
#include "engine/output/record_ends.h"
#include "engine/output/record_shape.h"
#include "engine/output/shape_layout.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"
#include "tests/support/fake_file_system.h"

namespace {

std::string FaiLine(const std::string& name, std::uint64_t length) {
    return std::string(name).append("\t").append(std::to_string(length)).append("\t0\t60\t61\n");
}

// Mixed lengths, among them one of 3,000,000 letters that the threads cut into pieces of about
// 1 MiB, and names that hold the letters a header's count must leave out.
std::string MixedFai() {
    std::string fai = FaiLine("chr1", 3000000) + FaiLine("gattaca", 1) + FaiLine("chrM", 16569);
    for (int i = 1; i <= 300; ++i)
        fai +=
            FaiLine(std::string("scaffold_").append(std::to_string(i)), static_cast<std::uint64_t>(i * 53 % 4000 + 1));
    return fai + FaiLine("chrY", 250001);
}

// g.fai holds 3 records.
const TCommandCase kRefusalCases[] = {
    {"length_with_shape",
     {"--shape", "g.fai", "-l", "5"},
     "quilem-cli: -l: cannot go with --shape, whose FILE gives each record its length\n"},
    {"long_length_with_shape",
     {"--length=5", "--shape", "g.fai"},
     "quilem-cli: --length: cannot go with --shape, whose FILE gives each record its length\n"},
    {"count_without_first_record",
     {"--shape", "g.fai", "-n", "2"},
     "quilem-cli: -n: cannot go with --shape, whose FILE gives the records, but for the records of a slice, "
     "with --first-record\n"},
    {"empty_name", {"--shape", ""}, "quilem-cli: --shape: the file name is empty\n"},
    {"unknown_file", {"--shape", "nothing.fai"}, "quilem-cli: --shape: nothing.fai: No such file or directory\n"},
    {"fai_with_a_bad_line",
     {"--shape", "bad.fai"},
     "quilem-cli: --shape: bad.fai: line 2: column 2 (length) is not a number\n"},
    {"empty_file", {"--shape", "empty.fai"}, "quilem-cli: --shape: empty.fai: line 1: an empty file\n"},
    {"name_that_cannot_stand_in_a_header",
     {"--shape", "blank.fai"},
     "quilem-cli: --shape: blank.fai: line 1: the byte 0x20 in the name: a name is printable ASCII without blanks\n"},
    {"fasta_with_a_repeated_name",
     {"--shape", "twice.fa"},
     "quilem-cli: --shape: twice.fa: line 5: the name a again, first on line 1\n"},
    {"first_record_past_the_shape",
     {"--shape", "g.fai", "--first-record", "4"},
     "quilem-cli: --shape: --first-record 4 is past the last record of g.fai, 3\n"},
    {"slice_past_the_shape",
     {"--shape", "g.fai", "--first-record", "2", "-n", "3"},
     "quilem-cli: --shape: records 2 to 4 go past the last record of g.fai, 3\n"},
    {"like_and_shape_both_from_the_standard_input",
     {"--like", "-", "--shape", "-"},
     "quilem-cli: --shape: -: the standard input can be read once, and --like - reads it too; give one of them a "
     "file\n"},
    {"shape_and_like_both_from_the_standard_input",
     {"--shape=-", "--like=-", "-s", "1"},
     "quilem-cli: --shape: -: the standard input can be read once, and --like - reads it too; give one of them a "
     "file\n"},
    {"output_over_the_shape",
     {"--shape", "g.fai", "-o", "g.fai"},
     "quilem-cli: g.fai: the output and the --shape input are the same file\n"},
};

class ShapeRefusal : public testing::TestWithParam<TCommandCase> {};

TEST_P(ShapeRefusal, OneLineAndExitTwo) {
    const TCommandCase& c = GetParam();
    TTempFolder folder;
    const std::string fai = FaiLine("a", 5) + FaiLine("b", 7) + FaiLine("c", 9);
    WriteFile(folder / "g.fai", fai);
    WriteFile(folder / "bad.fai", FaiLine("a", 5) + "b\t7x\t0\t60\t61\n");
    WriteFile(folder / "empty.fai", "");
    WriteFile(folder / "blank.fai", FaiLine("chr 1", 5));
    WriteFile(folder / "twice.fa", ">a\nAC\n>b\nG\n>a\nT\n");
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_TRUE(result.Out.empty());
    EXPECT_EQ(ReadFile(folder / "g.fai"), fai);
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeRefusal, testing::ValuesIn(kRefusalCases), TCaseName());

struct TRuleCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Out; // the headers and line lengths: ">name" or the letters' count
};

void PrintTo(const TRuleCase& c, std::ostream* out) {
    *out << c.Name;
}

// g.fai holds a of 5 letters, b of 7 and c of 9.
const TRuleCase kRuleCases[] = {
    {"every_record_in_order", {}, ">a 5 >b 7 >c 9 "},
    {"prefix_before_the_name", {"--prefix", "sim_"}, ">sim_a 5 >sim_b 7 >sim_c 9 "},
    {"slice_to_the_end", {"--first-record", "2"}, ">b 7 >c 9 "},
    {"slice_of_a_count", {"--first-record", "2", "-n", "1"}, ">b 7 "},
    {"slice_of_none", {"--first-record", "3", "-n", "0"}, ""},
    {"wrapped", {"-w", "4"}, ">a 4 1 >b 4 3 >c 4 4 1 "},
};

class ShapeRule : public testing::TestWithParam<TRuleCase> {};

TEST_P(ShapeRule, RecordsHaveTheNamesAndLengthsOfTheFile) {
    const TRuleCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "g.fai", FaiLine("a", 5) + FaiLine("b", 7) + FaiLine("c", 9));
    std::vector<std::string> args = {"-q", "-s", "3", "--fasta", "--shape", "g.fai"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TChildResult result = RunChild(CliPath(), args, folder.Path());
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    std::string seen;
    for (std::size_t at = 0; at < result.Out.size();) {
        const std::size_t end = result.Out.find('\n', at);
        const std::string line = result.Out.substr(at, end - at);
        seen += (line.starts_with(">") ? line : std::to_string(line.size())) + " ";
        at = end + 1;
    }
    EXPECT_EQ(seen, c.Out);
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeRule, testing::ValuesIn(kRuleCases), TCaseName());

struct TLayoutCase {
    const char* Name;
    std::vector<std::string> Layout;
    const char* Output;
    bool Compressed = false; // slices are blocked apart: their letters are the run's
};

void PrintTo(const TLayoutCase& c, std::ostream* out) {
    *out << c.Name;
}

const TLayoutCase kLayoutCases[] = {
    {"desktop_layout", {}, "o.txt"},
    {"fasta_wrapped_upper_prefix", {"--fasta", "-w", "13", "--upper", "--prefix", "s"}, "o.fa"},
    {"compressed", {"--fasta", "--no-eof-block"}, "o.fa.gz", true},
    // Null reads: the long record's qualities are cut into pieces as its letters are.
    {"fastq_by_the_name", {}, "o.fq"},
    {"fastq_lower_with_a_prefix", {"--fastq", "--lower", "--prefix", "r"}, "o.txt"},
    {"fastq_compressed", {"--no-eof-block"}, "o.fq.gz", true},
};

class ShapeLayout : public testing::TestWithParam<TLayoutCase> {};

// One set of bytes on 1 and 4 threads, and from three slices (the long record alone in one of
// them) joined with cat; compressed slices are blocks of their own bytes, which decompress to the
// run's.
TEST_P(ShapeLayout, SameBytesOnEveryThreadCountAndFromSlicesJoined) {
    const TLayoutCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "g.fai", MixedFai());
    const auto run = [&](std::vector<std::string> args, bool decompress = false) {
        args.insert(args.end(), {"-q", "-s", "11", "--shape", "g.fai", "-o", c.Output});
        args.insert(args.end(), c.Layout.begin(), c.Layout.end());
        const TChildResult result = RunChild(CliPath(), args, folder.Path());
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        if (decompress)
            return RunChild("/bin/sh", {"-c", std::string("gzip -dc < ") + c.Output}, folder.Path()).Out;
        return ReadFile(folder / c.Output);
    };
    const std::string whole = run({"-j", "1"});
    EXPECT_GT(whole.size(), 1000000u);
    EXPECT_TRUE(run({"-j", "4"}) == whole);
    const std::string letters = c.Compressed ? run({"-j", "2"}, true) : whole;
    std::string joined = run({"-j", "3", "--first-record", "1", "-n", "1"}, c.Compressed);
    joined += run({"-j", "1", "--first-record", "2", "-n", "200"}, c.Compressed);
    joined += run({"-j", "4", "--first-record", "202"}, c.Compressed);
    EXPECT_TRUE(joined == letters);
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeLayout, testing::ValuesIn(kLayoutCases), TCaseName());

// The index that the run writes is samtools' own of the output, plain and compressed, and names
// each record as the shape does, with its length.
TEST(ShapeIndex, SamtoolsIndexesTheOutputWithTheShapesNamesAndLengths) {
    TTempFolder folder;
    const std::string fai = MixedFai();
    WriteFile(folder / "g.fai", fai);
    for (const std::string& output : {std::string("o.fa"), std::string("o.fa.gz")}) {
        const TChildResult made =
            RunChild(CliPath(), {"-q", "-s", "5", "--shape", "g.fai", "--fasta", "--index", "-o", output, "-j", "4"},
                     folder.Path());
        ASSERT_EQ(made.ExitStatus, 0) << made.Err;
        const std::string ours = ReadFile(folder / (output + ".fai"));
        std::filesystem::remove(folder / (output + ".fai"));
        std::filesystem::remove(folder / (output + ".gzi"));
        const TChildResult tool = RunChild("/bin/sh", {"-c", "samtools faidx " + output}, folder.Path());
        ASSERT_EQ(tool.ExitStatus, 0) << tool.Err;
        EXPECT_EQ(ReadFile(folder / (output + ".fai")), ours) << output;
        // Names and lengths are the first two columns of both indexes.
        const TChildResult columns = RunChild("/bin/sh", {"-c", "cut -f1,2 " + output + ".fai"}, folder.Path());
        const TChildResult shape = RunChild("/bin/sh", {"-c", "cut -f1,2 g.fai"}, folder.Path());
        EXPECT_EQ(columns.Out, shape.Out) << output;
        EXPECT_EQ(std::count(columns.Out.begin(), columns.Out.end(), '\n'), 304) << output;
        const TChildResult region =
            RunChild("/bin/sh", {"-c", "samtools faidx " + output + " chrM:16560-16569 | tail -n 1"}, folder.Path());
        EXPECT_EQ(region.Out.size(), 11u) << region.Err;
    }
}

// Null reads of a shape, indexed: the index is samtools fqidx's own of the output, plain and
// compressed, with the names and lengths of the shape.
TEST(ShapeIndex, SamtoolsFqidxIndexesNullReadsAsTheRunDoes) {
    TTempFolder folder;
    WriteFile(folder / "g.fai", MixedFai());
    for (const std::string& output : {std::string("o.fq"), std::string("o.fq.gz")}) {
        const TChildResult made = RunChild(
            CliPath(), {"-q", "-s", "5", "--shape", "g.fai", "--index", "-o", output, "-j", "4"}, folder.Path());
        ASSERT_EQ(made.ExitStatus, 0) << made.Err;
        const std::string ours = ReadFile(folder / (output + ".fai"));
        std::filesystem::remove(folder / (output + ".fai"));
        std::filesystem::remove(folder / (output + ".gzi"));
        const TChildResult tool = RunChild("/bin/sh", {"-c", "samtools fqidx " + output}, folder.Path());
        ASSERT_EQ(tool.ExitStatus, 0) << tool.Err;
        EXPECT_EQ(ReadFile(folder / (output + ".fai")), ours) << output;
        const TChildResult columns = RunChild("/bin/sh", {"-c", "cut -f1,2 " + output + ".fai"}, folder.Path());
        const TChildResult shape = RunChild("/bin/sh", {"-c", "cut -f1,2 g.fai"}, folder.Path());
        EXPECT_EQ(columns.Out, shape.Out) << output;
    }
}

// With --like and --shape on one FASTA, a random genome of its records' names and lengths and of
// its composition; with --order, of its Markov chain too.
TEST(ShapeLike, RandomGenomeShapedAndComposedLikeTheFasta) {
    TTempFolder folder;
    WriteFile(folder / "g.fa", ">chr1 first\n" + std::string(700, 'A') + "\n" + std::string(300, 'C') +
                                   "\n>chr2\nGGGGTTTT\n>chrM\nACGT\n");
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{}, std::vector<std::string>{"--order", "2"}}) {
        std::vector<std::string> args = {"-s", "2", "--like", "g.fa", "--shape", "g.fa", "--fasta", "-w", "0"};
        args.insert(args.end(), order.begin(), order.end());
        const TChildResult result = RunChild(CliPath(), args, folder.Path());
        ASSERT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_NE(result.Err.find("a=69 c=30 g=1 t=0"), std::string::npos) << result.Err;
        const std::string& out = result.Out;
        const std::size_t second = out.find(">chr2\n");
        const std::size_t third = out.find(">chrM\n");
        ASSERT_TRUE(out.starts_with(">chr1\n") && second != std::string::npos && third != std::string::npos) << out;
        EXPECT_EQ(second, 6u + 1000u + 1u);
        EXPECT_EQ(third, second + 6u + 8u + 1u);
        EXPECT_EQ(out.size(), third + 6u + 4u + 1u);
        if (order.empty()) {
            EXPECT_EQ(out.find('t'), std::string::npos);
        }
    }
}

// Records a of 2^32 - 1 letters and b of 1: with pools, a's 100 draws more reach past the period,
// so b is made from draws that a used, which a slice of b alone tells without drawing a. With
// --order records take no pool's draws, and b takes the period's last draw.
TEST(ShapePeriod, WarningNamesTheFirstRecordPastThePeriod) {
    TTempFolder folder;
    WriteFile(folder / "big.fai", FaiLine("a", 4294967295u) + FaiLine("b", 1));
    // Enough letters for a chain of order 1, which a file too small for it is warned of.
    WriteFile(folder / "like.fa", ">x\nACGTTGCAACGGACGTTGCAACGGACGTTGCAACGGACGTTGCAACGG\n");
    const TChildResult pools =
        RunChild(CliPath(), {"-s", "1", "--shape", "big.fai", "--first-record", "2", "-o", "b.fa"}, folder.Path());
    EXPECT_EQ(pools.ExitStatus, 0);
    EXPECT_EQ(pools.Err, "quilem-cli: warning: the random source repeats its draws after 4294967296: records from 2 "
                         "(b) on are made from draws that earlier records already used, and correlated with them\n");
    const TChildResult chain = RunChild(
        CliPath(),
        {"-s", "1", "--shape", "big.fai", "--first-record", "2", "--like", "like.fa", "--order", "1", "-o", "b.fa"},
        folder.Path());
    EXPECT_EQ(chain.ExitStatus, 0);
    EXPECT_EQ(chain.Err,
              "quilem-cli: chain of order 1, composition a=25 c=25 g=33 t=17 (from 48 letters of like.fa)\n");
}

// A disk that fills up part-way: the file keeps the shaped records that reached it whole, the
// error line says how many, and the report counts their letters, not those of their names.
TEST(ShapeFailedRun, KeepsTheWholeRecordsOfTheirOwnSizes) {
    TTempFolder folder;
    WriteFile(folder / "g.fai", MixedFai());
    const std::vector<std::string> args = {
        "-s", "5", "--shape", folder / "g.fai", "--first-record", "2", "--fasta", "-o", "out.fa", "-j", "3"};
    const TCliParse parse = ReadCommandLine(args);
    ASSERT_EQ(parse.Action, acRun) << testing::PrintToString(parse.Errors);
    const TCliOptions& options = parse.Options;
    const std::vector<std::uint64_t> ends = RecordEndOffsets(options.Layout, *options.Shape, 2, options.Records());
    for (const std::uint64_t free : {std::uint64_t{0}, std::uint64_t{3}, ends[40] + 7, ends[2] + 1}) {
        TFakeFileSystem disk;
        disk.FreeBytes = free;
        std::ostringstream out;
        std::ostringstream err;
        TRunFacts facts;
        EXPECT_EQ(MakeRun(options, args, TCliEnvironment{out, err}, disk, &facts), 1);
        const std::string& file = disk.Files["out.fa"];
        const TWholeRecords kept =
            TRecordEnds(2, std::make_shared<const std::vector<std::uint64_t>>(ends)).Within(free);
        EXPECT_EQ(file.size(), kept.End) << free;
        EXPECT_EQ(facts.Records, kept.Count);
        const std::string held = kept.Count == 0 ? "it holds no whole record"
                                                 : "it holds " + std::to_string(kept.Count) +
                                                       " whole records, numbers 2 to " + std::to_string(1 + kept.Count);
        EXPECT_EQ(err.str(), "quilem-cli: out.fa: No space left on device (I/O error 112); " + held + "\n");
        std::uint64_t letters = 0;
        for (const std::uint64_t count : facts.Letters)
            letters += count;
        EXPECT_EQ(letters, options.Shape->LettersBefore(static_cast<std::uint32_t>(2 + kept.Count)) -
                               options.Shape->LettersBefore(2))
            << free;
    }
}

// A file renamed during the run and the run stopped: the written file is cut back to the end of
// its last whole record, of the shape's own sizes.
TEST(ShapeInterruptedRun, CutsTheRenamedFileBackToAWholeRecord) {
    TTempFolder folder;
    std::string fai;
    for (int i = 1; i <= 20000; ++i)
        fai += FaiLine(std::string("c").append(std::to_string(i)), static_cast<std::uint64_t>(i * 7919 % 30000 + 1));
    WriteFile(folder / "g.fai", fai);
    const auto moved = std::filesystem::canonical(folder.Path()) / "moved.txt";
    const auto out = folder.Path() / "out.txt";
    TChildStreams streams;
    streams.WhileRunning = [&](int pid) {
        for (int i = 0; i < 10000 && !(std::filesystem::exists(out) && std::filesystem::file_size(out) >= (2 << 20));
             ++i)
            ::usleep(1000);
        std::filesystem::rename(out, moved);
        ::kill(pid, SIGTERM);
    };
    const TChildResult result =
        RunChild(CliPath(), {"-q", "-s", "1", "--shape", "g.fai", "-j", "2", "-o", "out.txt"}, folder.Path(), streams);
    ASSERT_TRUE(result.Exited) << "signal " << result.Signal;
    ASSERT_EQ(result.ExitStatus, 143) << result.Err;
    const std::string bytes = ReadFile(moved);
    TRecordShape shape;
    for (int i = 1; i <= 20000; ++i)
        shape.Add(std::string("c").append(std::to_string(i)), static_cast<std::uint32_t>(i * 7919 % 30000 + 1));
    const std::vector<std::uint64_t> ends = RecordEndOffsets(TRecordLayout{}, shape, 1, shape.Count());
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_TRUE(std::binary_search(ends.begin(), ends.end(), bytes.size())) << bytes.size();
    EXPECT_LT(bytes.size(), ends.back());
}

struct TCheckCase {
    const char* Name;
    std::uint32_t Records; // of 5 letters each, named contig_N
    bool SideFile;         // the shape is kept beside the report
};

void PrintTo(const TCheckCase& c, std::ostream* out) {
    *out << c.Name;
}

// 70,000 records of names about 13 bytes long make more than 1 MiB of shape text.
const TCheckCase kCheckCases[] = {
    {"shape_in_the_report", 40, false},
    {"shape_beside_the_report", 70000, true},
};

class ShapeCheck : public testing::TestWithParam<TCheckCase> {};

// The report holds the shape, or the file beside it does; the check needs neither FILE nor the
// run's folder, and tells a shape other than the one recorded.
TEST_P(ShapeCheck, CheckFromAnotherFolderWithTheFileDeleted) {
    const TCheckCase& c = GetParam();
    TTempFolder folder;
    std::string fai;
    for (std::uint32_t i = 1; i <= c.Records; ++i)
        fai += FaiLine(std::string("contig_").append(std::to_string(i)), 5 + i % 7);
    WriteFile(folder / "g.fai", fai);
    const TChildResult made = RunChild(
        CliPath(),
        {"-q", "-s", "4", "--shape", "g.fai", "--first-record", "3", "--fasta", "-o", "o.fa", "--report", "r.json"},
        folder.Path());
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    std::filesystem::remove(folder / "g.fai");
    const std::string report = ReadFile(folder / "r.json");
    EXPECT_EQ(std::filesystem::exists(folder / "r.json.shape"), c.SideFile);
    EXPECT_EQ(report.find("\"-l\""), std::string::npos);
    EXPECT_EQ(report.find("\"r.json.shape\"") != std::string::npos, c.SideFile);
    EXPECT_NE(report.find("\"records\": " + std::to_string(c.Records)), std::string::npos);
    TTempFolder elsewhere;
    const TChildResult check = RunChild(CliPath(), {"--check", folder / "r.json"}, elsewhere.Path());
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    EXPECT_NE(check.Err.find("o.fa holds its bytes"), std::string::npos) << check.Err;
    // A shape other than the one recorded is told.
    if (c.SideFile) {
        std::string shape = ReadFile(folder / "r.json.shape");
        shape[shape.find('\t') + 1] = '9';
        WriteFile(folder / "r.json.shape", shape);
    } else {
        std::string edited = report;
        const std::size_t at = edited.find("contig_3\\t") + 10;
        edited[at] = edited[at] == '9' ? '8' : '9';
        WriteFile(folder / "r.json", edited);
    }
    const TChildResult changed = RunChild(CliPath(), {"--check", folder / "r.json"}, elsewhere.Path());
    EXPECT_EQ(changed.ExitStatus, 1);
    EXPECT_NE(changed.Err.find("its shape has SHA-256 "), std::string::npos) << changed.Err;
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeCheck, testing::ValuesIn(kCheckCases), TCaseName());

// A shape of a FASTA too large for the report keeps its gaps in the file beside it, whose third
// column the check reads back and --shape reads too: the canonical arguments make the same bytes
// with nothing but that file, and an N written where no gap was is told by the check.
TEST(ShapeGaps, KeptBesideTheReportAndReadBackFromIt) {
    TTempFolder folder;
    std::string fasta;
    for (int i = 1; i <= 70000; ++i)
        fasta += ">contig_" + std::to_string(i) + (i % 3 == 0 ? "\nACNNNGT\nNA\n" : "\nACGTACG\n");
    WriteFile(folder / "g.fa", fasta);
    const TChildResult made =
        RunChild(CliPath(), {"-q", "-s", "4", "--shape", "g.fa", "-o", "o.fa", "--report", "r.json"}, folder.Path());
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    const std::string out = ReadFile(folder / "o.fa");
    const std::size_t third = out.find(">contig_3\n") + 10;
    EXPECT_EQ(out.substr(third + 2, 3), "NNN");
    EXPECT_EQ(out.substr(third + 7, 1), "N");
    EXPECT_EQ(out.substr(third + 5, 2).find('N'), std::string::npos);
    const std::string shape = ReadFile(folder / "r.json.shape");
    EXPECT_TRUE(shape.starts_with("contig_1\t7\ncontig_2\t7\ncontig_3\t9\t2-5,7-8\n")) << shape.substr(0, 80);
    std::filesystem::remove(folder / "g.fa");
    const TChildResult check = RunChild(CliPath(), {"--check", "r.json"}, folder.Path());
    EXPECT_EQ(check.ExitStatus, 0) << check.Err;
    // The canonical arguments with --shape naming the file beside the report.
    const std::string report = ReadFile(folder / "r.json");
    const std::size_t start = report.find("\"canonical_arguments\": [") + 25;
    std::vector<std::string> arguments;
    for (std::size_t at = report.find('"', start); at < report.find(']', start); at = report.find('"', at + 1)) {
        const std::size_t end = report.find('"', at + 1);
        arguments.push_back(report.substr(at + 1, end - at - 1));
        at = end;
    }
    ASSERT_NE(std::find(arguments.begin(), arguments.end(), "r.json.shape"), arguments.end());
    arguments.insert(arguments.end(), {"-q", "-o", "again.fa"});
    const TChildResult again = RunChild(CliPath(), arguments, folder.Path());
    ASSERT_EQ(again.ExitStatus, 0) << again.Err;
    EXPECT_TRUE(ReadFile(folder / "again.fa") == out);
    // An N over a letter that no gap holds.
    std::string changed = out;
    changed[changed.find(">contig_2\n") + 10] = 'N';
    WriteFile(folder / "o.fa", changed);
    const TChildResult told = RunChild(CliPath(), {"--check", "r.json"}, folder.Path());
    EXPECT_EQ(told.ExitStatus, 1) << told.Err;
}

} // namespace
