// --shuffle FILE as a user runs it: the refusals, what each record's shuffles keep and how they
// are named, the same bytes on every -j, from slices joined and compressed, an index that
// samtools agrees with, and --check of a shuffle's report, which must find FILE unchanged.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_case.h"
#include "tests/support/temp_folder.h"

namespace {

// A record of 2,500,000 letters that the threads cut into pieces, with an N run and a soft mask,
// then short ones, an empty one and one of RNA.
std::string MixedFasta() {
    std::mt19937 generator(17);
    std::string fasta = ">chr1 the long one\n";
    for (int line = 0; line < 2500000 / 50; ++line) {
        std::string letters(50, 'a');
        for (char& c : letters)
            c = line >= 100 && line < 110 ? 'N' : "acgtACGT"[generator() % 8];
        fasta += letters + "\n";
    }
    for (int i = 1; i <= 200; ++i) {
        fasta += ">peak" + std::to_string(i) + "\n";
        for (int j = 0; j < i % 37 + 3; ++j)
            fasta += "acgt"[generator() % 4];
        fasta += "\n";
    }
    return fasta + ">empty\n>rna\nacguuuacgugcaugcnnacgu\n";
}

// in.fa holds 3 records.
const TCommandCase kRefusalCases[] = {
    {"k_zero", {"--shuffle", "in.fa", "-k", "0"}, "quilem-cli: -k: '0' is not a word length 1..16\n"},
    {"k_past_the_longest", {"--shuffle", "in.fa", "-k", "17"}, "quilem-cli: -k: '17' is not a word length 1..16\n"},
    {"no_shuffles",
     {"--shuffle", "in.fa", "--shuffles", "0"},
     "quilem-cli: --shuffles: '0' is not a number 1..4294967295\n"},
    {"window_of_nothing",
     {"--shuffle", "in.fa", "--window", "0"},
     "quilem-cli: --window: '0' is not a number of letters 1..4294967295\n"},
    {"k_without_shuffle", {"-k", "3"}, "quilem-cli: -k: only with --shuffle FILE\n"},
    {"window_without_shuffle", {"--window=10"}, "quilem-cli: --window: only with --shuffle FILE\n"},
    {"length_with_shuffle",
     {"--shuffle", "in.fa", "-l", "5"},
     "quilem-cli: -l: cannot go with --shuffle, whose FILE gives the letters\n"},
    {"composition_with_shuffle",
     {"--shuffle", "in.fa", "--gc", "40"},
     "quilem-cli: --gc: cannot go with --shuffle, whose FILE gives the letters\n"},
    {"rna_with_shuffle",
     {"--rna", "--shuffle", "in.fa"},
     "quilem-cli: --rna: cannot go with --shuffle, whose FILE gives the letters\n"},
    {"standard_input",
     {"--shuffle", "-"},
     "quilem-cli: --shuffle: FILE is read twice, once for its records' names and lengths and once for their "
     "letters, and the standard input cannot be: name a file\n"},
    {"missing_file", {"--shuffle", "nothing.fa"}, "quilem-cli: --shuffle: nothing.fa: No such file or directory\n"},
    {"no_fasta",
     {"--shuffle", "text.txt"},
     "quilem-cli: --shuffle: text.txt: line 1: no FASTA or FASTQ: it does not begin with > or @\n"},
    {"fastq_cut_short",
     {"--shuffle", "cut.fq"},
     "quilem-cli: --shuffle: cut.fq: line 4: a FASTQ record cut short in its qualities\n"},
    {"a_name_twice",
     {"--shuffle", "twice.fa"},
     "quilem-cli: --shuffle: twice.fa: record 3 is named a again, as record 1 is\n"},
    {"first_record_past_the_file",
     {"--shuffle", "in.fa", "--first-record", "4"},
     "quilem-cli: --shuffle: --first-record 4 is past the last record of in.fa, 3\n"},
    {"slice_past_the_file",
     {"--shuffle", "in.fa", "--first-record", "2", "-n", "3"},
     "quilem-cli: --shuffle: records 2 to 4 go past the last record of in.fa, 3\n"},
    {"output_over_the_input",
     {"--shuffle", "in.fa", "-o", "in.fa"},
     "quilem-cli: in.fa: the output and the --shuffle input are the same file\n"},
};

class ShuffleRefusal : public testing::TestWithParam<TCommandCase> {};

TEST_P(ShuffleRefusal, OneLineAndExitTwo) {
    const TCommandCase& c = GetParam();
    TTempFolder folder;
    const std::string fasta = ">a\nACGTAC\n>b\nacgtgg\n>c\nNNNN\n";
    WriteFile(folder / "in.fa", fasta);
    WriteFile(folder / "text.txt", "acgt\n");
    WriteFile(folder / "cut.fq", "@r\nACGT\n+\nII");
    WriteFile(folder / "twice.fa", ">a\nAC\n>b\nG\n>a x\nT\n");
    const TChildResult result = RunChild(CliPath(), c.Args, folder.Path());
    EXPECT_EQ(result.ExitStatus, c.Exit);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_TRUE(result.Out.empty());
    EXPECT_EQ(ReadFile(folder / "in.fa"), fasta);
}

INSTANTIATE_TEST_SUITE_P(Table, ShuffleRefusal, testing::ValuesIn(kRefusalCases), TCaseName());

// The records of a FASTA or FASTQ text as name and letters, in order.
std::vector<std::pair<std::string, std::string>> Records(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> records;
    std::istringstream lines(text);
    std::string line;
    bool quality = false;
    while (std::getline(lines, line)) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (quality) {
            quality = false;
        } else if (!line.empty() && (line[0] == '>' || line[0] == '@')) {
            records.push_back({line.substr(1), ""});
        } else if (line == "+") {
            quality = true;
        } else if (!records.empty()) {
            records.back().second += line;
        }
    }
    return records;
}

std::map<std::string, int> Words(const std::string& letters, std::size_t k) {
    std::map<std::string, int> words;
    for (std::size_t i = 0; i + k <= letters.size(); ++i) {
        std::string word = letters.substr(i, k);
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word.find_first_not_of("acgtu") == std::string::npos)
            ++words[word];
    }
    return words;
}

struct TRuleCase {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<std::string> Names;
    std::size_t K = 2;
};

void PrintTo(const TRuleCase& c, std::ostream* out) {
    *out << c.Name;
}

// in.fa: "a desc" of 40 letters with an N run and lower case, "b" of RNA, "e" empty.
const TRuleCase kRuleCases[] = {
    {"one_shuffle_keeps_the_names", {"--fasta"}, {"a", "b", "e"}},
    {"several_are_numbered",
     {"--fasta", "--shuffles", "2"},
     {"a_shuffle1", "a_shuffle2", "b_shuffle1", "b_shuffle2", "e_shuffle1", "e_shuffle2"}},
    {"after_the_prefix", {"--fasta", "--prefix", "ctl_"}, {"ctl_a", "ctl_b", "ctl_e"}},
    {"trinucleotides_wrapped", {"--fasta", "-w", "7", "-k", "3"}, {"a", "b", "e"}, 3},
    {"desktop_layout_letters", {"-k", "1"}, {"a", "b", "e"}, 1},
    {"fastq", {"--fastq", "-k", "4"}, {"a", "b", "e"}, 4},
    {"a_slice_of_the_file",
     {"--fasta", "--first-record", "2", "-n", "1", "--shuffles", "3"},
     {"b_shuffle1", "b_shuffle2", "b_shuffle3"}},
};

class ShuffleRule : public testing::TestWithParam<TRuleCase> {};

// Each output record: its name, its length, its bytes other than letters and its case where they
// were, and the words of K letters of each stretch between them.
TEST_P(ShuffleRule, EachRecordKeepsWhatItShould) {
    const TRuleCase& c = GetParam();
    TTempFolder folder;
    const std::string a = "ACGTTGCAacgtaacgNNNNNggtacgtacGGCATTTGCA";
    const std::string b = "acguuuacgugcaugcacgu";
    WriteFile(folder / "in.fa", ">a desc\n" + a.substr(0, 25) + "\n" + a.substr(25) + "\n>b\n" + b + "\n>e\n");
    std::vector<std::string> args = {"-q", "-s", "3", "--shuffle", "in.fa"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TChildResult result = RunChild(CliPath(), args, folder.Path());
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    const auto records = Records(result.Out);
    ASSERT_EQ(records.size(), c.Names.size()) << result.Out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].first, c.Names[i]);
        std::string base = records[i].first.substr(records[i].first.starts_with("ctl_") ? 4 : 0, 1);
        const std::string source = base == "a" ? a : base == "b" ? b : std::string();
        const std::string& out = records[i].second;
        ASSERT_EQ(out.size(), source.size()) << records[i].first;
        for (std::size_t j = 0; j < out.size(); ++j) {
            EXPECT_EQ(std::islower(static_cast<unsigned char>(out[j])) != 0,
                      std::islower(static_cast<unsigned char>(source[j])) != 0);
            if (source[j] == 'N') {
                EXPECT_EQ(out[j], 'N');
            }
        }
        // The stretches between the kept bytes, each on its own.
        for (std::size_t start = 0, end = 0; start < source.size(); start = end + 1) {
            end = std::min(source.find('N', start), source.size());
            EXPECT_EQ(Words(out.substr(start, end - start), c.K), Words(source.substr(start, end - start), c.K))
                << records[i].first << " at " << start;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShuffleRule, testing::ValuesIn(kRuleCases), TCaseName());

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
    {"fasta_wrapped", {"--fasta", "-w", "50"}, "o.fa"},
    {"upper_in_the_desktop_layout", {"--upper", "--window", "1000"}, "o.txt"},
    {"compressed", {"--fasta", "--no-eof-block", "-k", "5"}, "o.fa.gz", true},
    {"fastq_with_the_long_record_in_pieces", {"--fastq", "--quality", "5"}, "o.fq"},
};

class ShuffleLayout : public testing::TestWithParam<TLayoutCase> {};

// One set of bytes on 1 and 4 threads, and from three slices of FILE's records (the long record
// alone in one of them) joined with cat.
TEST_P(ShuffleLayout, SameBytesOnEveryThreadCountAndFromSlicesJoined) {
    const TLayoutCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / "in.fa", MixedFasta());
    const auto run = [&](std::vector<std::string> args, bool decompress = false) {
        args.insert(args.end(), {"-q", "-s", "11", "--shuffle", "in.fa", "--shuffles", "2", "-o", c.Output});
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
    joined += run({"-j", "1", "--first-record", "2", "-n", "150"}, c.Compressed);
    joined += run({"-j", "4", "--first-record", "152"}, c.Compressed);
    EXPECT_TRUE(joined == letters);
}

INSTANTIATE_TEST_SUITE_P(Table, ShuffleLayout, testing::ValuesIn(kLayoutCases), TCaseName());

// Short records, an empty one among them, on more threads than records: a thread that waits for
// another's shuffle makes a later record meanwhile, and one already made and handed on must never
// be made again. The race shows in a few runs of a hundred, so the run is made many times.
TEST(ShuffleThreads, NoRecordIsMadeTwiceByAThreadThatLooksAhead) {
    TTempFolder folder;
    std::string records;
    std::mt19937 random(1);
    const std::vector<std::string> fixed = {"acgtTTGACCAnnacgtaggat", "uuacgUAGCu", "a", "", "NNNN",
                                            "acgt-acgt.acgtacgt",     "ggggg"};
    for (std::size_t i = 0; i < fixed.size() + 5; ++i) {
        std::string letters = i < fixed.size() ? fixed[i] : std::string(300, 'a');
        if (i >= fixed.size())
            for (char& letter : letters)
                letter = "acgt"[random() % 4];
        records += ">r" + std::to_string(i + 1) + "\n" + letters + "\n";
    }
    WriteFile(folder / "in.fa", records);
    const auto run = [&](const char* threads) {
        return RunChild(CliPath(),
                        {"-q", "-s", "3", "-k", "2", "--shuffle", "in.fa", "--fasta", "-j", threads, "-o", "-"},
                        folder.Path());
    };
    const TChildResult one = run("1");
    ASSERT_EQ(one.ExitStatus, 0) << one.Err;
    for (int trial = 0; trial < 200; ++trial) {
        const TChildResult eight = run("8");
        ASSERT_EQ(eight.ExitStatus, 0) << "trial " << trial << ": " << eight.Err;
        ASSERT_TRUE(eight.Out == one.Out) << "trial " << trial;
    }
}

// The index is samtools' own of the output, which leaves the empty record out, and a region of
// the long record's N run is all N.
TEST(ShuffleIndex, SamtoolsIndexesTheOutput) {
    TTempFolder folder;
    WriteFile(folder / "in.fa", MixedFasta());
    for (const std::string& output : {std::string("o.fa"), std::string("o.fa.gz")}) {
        const TChildResult made =
            RunChild(CliPath(), {"-q", "-s", "5", "--shuffle", "in.fa", "--fasta", "--index", "-o", output, "-j", "4"},
                     folder.Path());
        ASSERT_EQ(made.ExitStatus, 0) << made.Err;
        const std::string ours = ReadFile(folder / (output + ".fai"));
        std::filesystem::remove(folder / (output + ".fai"));
        std::filesystem::remove(folder / (output + ".gzi"));
        const TChildResult tool = RunChild("/bin/sh", {"-c", "samtools faidx " + output}, folder.Path());
        ASSERT_EQ(tool.ExitStatus, 0) << tool.Err;
        EXPECT_TRUE(ReadFile(folder / (output + ".fai")) == ours) << output;
        const TChildResult region =
            RunChild("/bin/sh", {"-c", "samtools faidx " + output + " chr1:5001-5500 | tail -n +2 | tr -d '\\n'"},
                     folder.Path());
        EXPECT_EQ(region.Out, std::string(500, 'N')) << region.Err;
    }
}

// The report names FILE and its SHA-256; the check makes the run again from FILE found beside
// the report, and exits 3, saying why, when FILE is gone or has changed.
TEST(ShuffleCheck, FindsTheFileBesideTheReportAndNeverChecksAgainstAChangedOne) {
    TTempFolder folder;
    const std::string fasta = ">a\nACGTTGCAACGTAACGGGTACGTACGGCATTTGCA\n>b\nacgatcgatcgatcgagctagcatcgact\n";
    WriteFile(folder / "in.fa", fasta);
    const TChildResult made = RunChild(CliPath(),
                                       {"-q", "-s", "8", "--shuffle", "in.fa", "--shuffles", "4", "-k", "3", "--fasta",
                                        "-o", "o.fa", "--report", "o.json"},
                                       folder.Path());
    ASSERT_EQ(made.ExitStatus, 0) << made.Err;
    const std::string report = ReadFile(folder / "o.json");
    EXPECT_NE(report.find("\"file\": \"in.fa\""), std::string::npos) << report;
    std::filesystem::create_directory(folder / "kept");
    for (const char* name : {"in.fa", "o.fa", "o.json"})
        std::filesystem::rename(folder / std::string(name), folder / (std::string("kept/") + name));
    const TChildResult beside = RunChild(CliPath(), {"--check", "kept/o.json"}, folder.Path());
    EXPECT_EQ(beside.ExitStatus, 0) << beside.Err;
    std::filesystem::remove(folder / "kept/in.fa");
    const TChildResult gone = RunChild(CliPath(), {"--check", "kept/o.json"}, folder.Path());
    EXPECT_EQ(gone.ExitStatus, 3);
    EXPECT_NE(gone.Err.find("the file it shuffled is not to be found"), std::string::npos) << gone.Err;
    WriteFile(folder / "kept/in.fa", fasta + ">c\nA\n");
    const TChildResult changed = RunChild(CliPath(), {"--check", "kept/o.json"}, folder.Path());
    EXPECT_EQ(changed.ExitStatus, 3);
    EXPECT_NE(changed.Err.find("it changed, and the run is never made again from another file"), std::string::npos)
        << changed.Err;
}

} // namespace
