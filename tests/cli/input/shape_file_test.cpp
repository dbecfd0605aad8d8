// The reader of --shape: FASTA indexes, FASTA and FASTQ files, plain and compressed, made here,
// and the indexes that samtools writes for them.

#include "cli/input/shape_file.h"

#include <gtest/gtest.h>
#include <string>

#include "engine/run/shape_text.h"
#include "tests/support/child_process.h"
#include "tests/support/command_case.h"

namespace {

struct TShapeFileCase {
    const char* Name;
    std::string Content;
    // A line is the name, the length and, if there are any, the gaps, from 0 with the end
    // excluded: ACGTN and AC on two lines give 7 letters and the gap 4-5. An empty shape marks a
    // refusal, so no case can expect an empty shape to be read.
    std::string Shape; // the compact text of the shape read; empty: refused with Error
    std::string Error = {};
};

// GoogleTest finds this through the type's namespace. Without it a failure would print the struct
// as raw bytes.
void PrintTo(const TShapeFileCase& c, std::ostream* out) {
    *out << c.Name;
}

class ShapeFile : public testing::TestWithParam<TShapeFileCase> {};

// The file is called "shape" alone: what it is comes from its bytes.
TEST_P(ShapeFile, ReadsTheShapeOrSaysWhereAndWhy) {
    const TShapeFileCase& c = GetParam();
    TTempFolder folder;
    const std::string path = folder / "shape";
    WriteFile(path, c.Content);
    // The shape is compared as text, so the names, lengths, gaps and order of the records are all
    // checked at once.
    if (!c.Shape.empty()) {
        EXPECT_EQ(ShapeText(ReadShapeFile(path)), c.Shape);
        return;
    }
    try {
        ReadShapeFile(path);
        // Reached only when the file was read without a refusal. An exception of another type is
        // not caught here and fails the test through GoogleTest.
        ADD_FAILURE() << "read";
    } catch (const EUnreadableShape& error) {
        EXPECT_EQ(error.Message(), path + ": " + c.Error);
    }
}

// The length is text so that cases can pass what is no number, such as 12x, -1 or nothing. The
// last three columns are the same on every line, even where two records could not both start at
// offset 6: the reader asks only that they be numbers.
std::string FaiLine(const std::string& name, const std::string& length) {
    return name + "\t" + length + "\t6\t60\t61\n";
}

// The longest name accepted; the cases add one more n to get the shortest one refused. It must
// stand above the table of cases, since objects of one source file that are initialized at run
// time are set up in the order of their definitions.
const std::string kLongName(kLongestRecordName, 'n');

// A record's line of 3000 gaps, far longer than a FASTA index's line may be.
std::string ManyGaps() {
    // The gaps run 1-2, 3-4, 6-7 and so on to 8997-8998: in order, never touching, and within the
    // length of 99999, as the reader demands. The line comes to more than 20000 bytes. It is
    // already in compact form, so one text serves as both the content and the expected shape.
    std::string line = "a\t99999\t1-2";
    for (int i = 1; i < 3000; ++i) {
        line += ',';
        line += std::to_string(3 * i);
        line += '-';
        line += std::to_string(3 * i + 1);
    }
    line += '\n';
    return line;
}

std::string Repeated(const std::string& line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

// Records n0 to n(count - 1) of one letter each, as a name-and-length file and as their shape.
std::string ManyNames(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text.append("n").append(std::to_string(i)).append("\t1\n");
    return text;
}

// clang-format off
const TShapeFileCase kShapeFileCases[] = {
    {"fai", FaiLine("chr1", "248") + FaiLine("chrM", "16"), "chr1\t248\nchrM\t16\n"},
    {"fai_of_fastq", "r1\t4\t4\t4\t4\t10\nr2\t3\t18\t3\t3\t24\n", "r1\t4\nr2\t3\n"},
    {"fai_without_last_line_end", "a\t5\t3\t5\t6", "a\t5\n"},
    {"names_and_lengths", "chr1\t248\nchrM\t16\n", "chr1\t248\nchrM\t16\n"},
    {"names_and_lengths_three_columns", "chr1\t248\t0\n", "", "line 1: column 3 is not the gaps of the record: BEGIN-END pairs from 0, END excluded, in order and apart, within its length, joined by commas"},
    {"names_lengths_and_gaps", "chr1\t248\t0-5,100-248\nchrM\t16\n", "chr1\t248\t0-5,100-248\nchrM\t16\n"},
    {"four_columns", "chr1\t248\t0-5\t1\n", "", "line 1: 4 columns, not the 5 or 6 of a FASTA index nor the 2 of a name and a length"},
    {"gaps_line_past_a_names_bound", ManyGaps(), ManyGaps()},
    {"fai_longest_length_and_name", FaiLine(kLongName, "4294967295"), kLongName + "\t4294967295\n"},
    {"fai_punctuated_name", FaiLine("gi|9626243|ref|NC_001416.1|", "48502"), "gi|9626243|ref|NC_001416.1|\t48502\n"},
    {"fasta", ">chr1 the first\nACGTN\nAC\n>chr2\tsecond\nnnnn\n", "chr1\t7\t4-5\nchr2\t4\t0-4\n"},
    {"fasta_without_gaps", ">chr1\nACGT\nRYKM\n", "chr1\t8\n"},
    {"fasta_gap_across_lines_and_cases", ">a\nACNN\nnNAC\n>b\nNNNNA\n", "a\t8\t2-6\nb\t5\t0-4\n"},
    {"fasta_gap_over_blanks_and_crs", ">a\r\nAN \r\nN\tA\r\n", "a\t4\t1-3\n"},
    {"fasta_gaps_at_a_records_end_and_the_next_ones_start", ">a\nACNN\n>b\nNA\n", "a\t4\t2-4\nb\t2\t0-1\n"},
    {"fastq_without_gaps", "@r\nANNA\n+\nNNNN\n@s\nN\n+\nI\n", "r\t4\ns\t1\n"},
    {"fasta_without_last_line_end", ">a\nACGTACGT", "a\t8\n"},
    {"fasta_blank_lines_and_cr_lf", ">a x\r\nAC\r\n\r\nGT\r\n", "a\t4\n"},
    {"fasta_line_longer_than_a_read", ">a\n" + std::string(200001, 'A') + "\n>b\nC\n", "a\t200001\nb\t1\n"},
    {"fasta_header_on_two_reads", ">" + kLongName + " " + std::string(70000, 'd') + "\nA\n", kLongName + "\t1\n"},
    {"fastq", "@r1 x\nACGT\n+\nIIII\n@r2\nAC\nGT\n+r2\nII\nII\n", "r1\t4\nr2\t4\n"},
    {"fastq_quality_lines_like_headers", "@r1\nACG\n+\n@II\n@r2\nA\n+\n+\n\n", "r1\t3\nr2\t1\n"},
    {"empty", "", "", "line 1: an empty file"},
    {"fai_four_columns", "a\t1\t2\t3\n", "", "line 1: 4 columns, not the 5 or 6 of a FASTA index nor the 2 of a name and a length"},
    {"fai_seven_columns", "a\t1\t2\t3\t4\t5\t6\n", "", "line 1: 7 columns, not the 5 or 6 of a FASTA index nor the 2 of a name and a length"},
    {"fai_empty_line", FaiLine("a", "1") + "\n" + FaiLine("b", "1"), "", "line 2: 1 column, not the 5 or 6 of a FASTA index nor the 2 of a name and a length"},
    {"fai_blank_separated", "a 1 2 3 4\n", "", "line 1: 1 column, not the 5 or 6 of a FASTA index nor the 2 of a name and a length"},
    {"fai_length_not_a_number", FaiLine("a", "12x"), "", "line 1: column 2 (length) is not a number"},
    {"fai_length_negative", FaiLine("a", "-1"), "", "line 1: column 2 (length) is not a number"},
    {"fai_length_with_sign", FaiLine("a", "+1"), "", "line 1: column 2 (length) is not a number"},
    {"fai_length_empty", FaiLine("a", ""), "", "line 1: column 2 (length) is not a number"},
    {"fai_length_zero", FaiLine("a", "1") + FaiLine("b", "0"), "", "line 2: a record without letters"},
    {"fai_length_over_32_bits", FaiLine("a", "4294967296"), "", "line 1: a record of more than 4294967295 letters"},
    {"fai_length_over_64_bits", FaiLine("a", "99999999999999999999999"), "", "line 1: a record of more than 4294967295 letters"},
    {"fai_offset_not_a_number", "a\t1\tx\t60\t61\n", "", "line 1: column 3 (offset) is not a number"},
    {"fai_cr_lf", "a\t1\t6\t60\t61\r\n", "", "line 1: column 5 (line bytes) is not a number"},
    {"fai_quality_offset_not_a_number", "a\t1\t6\t60\t61\t\n", "", "line 1: column 6 (quality offset) is not a number"},
    {"fai_name_empty", FaiLine("", "1"), "", "line 1: a record without a name"},
    {"fai_name_with_blank", FaiLine("chr 1", "1"), "", "line 1: the byte 0x20 in the name: a name is printable ASCII without blanks"},
    {"fai_name_with_control_byte", FaiLine("chr\x01", "1"), "", "line 1: the byte 0x01 in the name: a name is printable ASCII without blanks"},
    {"fai_name_with_nul", FaiLine(std::string("a\0b", 3), "1"), "", "line 1: the byte 0x00 in the name: a name is printable ASCII without blanks"},
    {"fai_name_outside_ascii", FaiLine("chr\xc3\xa9", "1"), "", "line 1: the byte 0xc3 in the name: a name is printable ASCII without blanks"},
    {"fai_name_too_long", FaiLine(kLongName + "n", "1"), "", "line 1: a name longer than 4096 bytes"},
    {"fai_line_too_long", FaiLine("a", "1") + FaiLine("b", "1\t" + std::string(5000, '1')), "", "line 2: longer than the 4222 bytes of a longest name and its numbers"},
    {"fai_without_line_ends", std::string(100000, 'x'), "", "line 1: longer than the 4222 bytes of a longest name and its numbers"},
    {"fai_repeated_name", FaiLine("a", "1") + FaiLine("b", "2") + FaiLine("c", "3") + FaiLine("b", "4") + FaiLine("a", "5"), "", "line 4: the name b again, first on line 2"},
    {"fai_repeated_name_before_a_later_fault", FaiLine("a", "1") + FaiLine("a", "2") + FaiLine("b", "x"), "", "line 2: the name a again, first on line 1"},
    {"fai_one_name_a_million_times", Repeated("a\t1\n", 1000000), "", "line 2: the name a again, first on line 1"},
    {"fai_repeat_after_many_names", ManyNames(100000) + "n5\t1\n", "", "line 100001: the name n5 again, first on line 6"},
    {"fai_many_names_without_repeat", ManyNames(100000), ManyNames(100000)},
    {"fasta_header_without_name", ">\nACGT\n", "", "line 1: a record without a name"},
    {"fasta_header_blank_then_name", "> a\nACGT\n", "", "line 1: a record without a name"},
    {"fasta_name_with_control_byte", ">a\x7f x\nA\n", "", "line 1: the byte 0x7f in the name: a name is printable ASCII without blanks"},
    {"fasta_name_too_long", ">" + kLongName + "n\nA\n", "", "line 1: a name longer than 4096 bytes"},
    {"fasta_record_without_letters", ">a\n\n>b\nAC\n", "", "line 1: a record without letters"},
    {"fasta_last_record_without_letters", ">a\nAC\n>b x", "", "line 3: a record without letters"},
    {"fasta_repeated_name", ">a\nA\n>b\nC\n>a\nG\n", "", "line 5: the name a again, first on line 1"},
    {"fastq_without_plus_line", "@r\nACGT\n", "", "line 1: a FASTQ record without its + line"},
    {"fastq_next_header_before_plus_line", "@r\nAC\n@s\nAC\n+\nII\n", "", "line 1: a FASTQ record without its + line"},
    {"fastq_quality_short", "@r\nAC\n+\nII\n@s\nACGT\n+\nII\n", "", "line 5: a quality shorter than its sequence"},
    {"fastq_quality_long", "@r\nAC\n+\nIII\n", "", "line 4: a quality longer than its sequence"},
    {"fastq_text_after_a_record", "@r\nAC\n+\nII\nxyz\n", "", "line 5: a line after a FASTQ record that is not a header"},
    {"fastq_record_without_letters", "@r\n+\n@s\nA\n+\nI\n", "", "line 1: a record without letters"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ShapeFile, testing::ValuesIn(kShapeFileCases), TCaseName());

// Records of many lengths, on wrapped lines and on one, with descriptions in their headers.
std::string SampleFasta() {
    // The text depends on nothing random, so the file and the indexes made from it are the same on
    // every run.
    std::string fasta;
    const char* const letters = "ACGTNacgtn";
    for (int record = 1; record <= 40; ++record) {
        fasta += ">contig_" + std::to_string(record) + " length varies\n";
        // The lengths jump about between 1 and 5000: record 1 has 38 letters, record 2 has 149 and
        // record 40 has 4201. The added 1 rules out a record without letters, which the reader
        // refuses.
        const std::size_t length = static_cast<std::size_t>(record * record * 37 % 5000 + 1);
        // Every third record is on a single line and the others are wrapped at 60, so record 2 has
        // lines of 60, 60 and 29. Within a record only the last line may be shorter, as samtools
        // faidx requires; it would not index uneven lines.
        const std::size_t width = record % 3 == 0 ? length : 60;
        for (std::size_t at = 0; at < length; at += width) {
            // Here i counts from the start of the record, not of the line. As 7 and 10 share no
            // factor, each ten letters take every one of the alphabet once, as AgNCtaGncT. The N
            // and n at places 2 and 7 make gaps of one letter all along the record, so the shape
            // read has gaps to lose in an index.
            for (std::size_t i = at; i < std::min(length, at + width); ++i)
                fasta += letters[i * 7 % 10];
            fasta += '\n';
        }
    }
    return fasta;
}

struct TToolCase {
    const char* Name;
    std::string Content;
    // The compressed copy and the index are looked for under this name with .gz and .fai added, so
    // the command must keep the file itself, hence the -k of gzip and bgzip.
    const char* File;    // the file written
    const char* Command; // makes FILE.fai, and whatever else the case reads
};

void PrintTo(const TToolCase& c, std::ostream* out) {
    *out << c.Name;
}

class ShapeFileOfSamtools : public testing::TestWithParam<TToolCase> {};

// What samtools writes for a file it indexed is read as the file itself is, plain or compressed.
TEST_P(ShapeFileOfSamtools, IndexAndFileGiveOneShape) {
    const TToolCase& c = GetParam();
    TTempFolder folder;
    WriteFile(folder / c.File, c.Content);
    const TChildResult tool = RunChild("/bin/sh", {"-c", c.Command}, folder.Path());
    // If a tool is missing or fails, the test stops here with the tool's own words, before the
    // reader is blamed for a file that was never made.
    ASSERT_EQ(tool.ExitStatus, 0) << tool.Err;
    const std::string file = folder / c.File;
    // The plain file's shape is the measure for the other two readings, so the three are compared
    // with each other and not with a fixed text.
    const TRecordShape shape = ReadShapeFile(file);
    EXPECT_EQ(ReadShapeFile(file + ".gz"), shape);
    // The index holds no gaps: its shape is the file's without them.
    TRecordShape withoutGaps = shape;
    withoutGaps.SetGaps({});
    EXPECT_EQ(ReadShapeFile(file + ".fai"), withoutGaps);
    // Guards against an empty agreement: equal shapes would prove little if each reading had
    // stopped after the first record or found none.
    EXPECT_GT(shape.Count(), 1u);
}

// The second case compresses to BGZF, which is a series of gzip blocks, where the first has plain
// gzip; both must read as the same shape. The FASTQ case is indexed by fqidx, whose lines have a
// sixth column for the quality's offset.
const TToolCase kToolCases[] = {
    {"fasta", SampleFasta(), "x.fa", "samtools faidx x.fa && gzip -k x.fa"},
    {"fasta_bgzf", SampleFasta(), "x.fa", "bgzip -k x.fa && samtools faidx x.fa"},
    {"fastq", "@r1 a\nACGT\n+\nIIII\n@r2\nACGTACGTAC\n+\nIIIIIIIIII\n@r3\nA\n+\n!\n", "x.fq",
     "samtools fqidx x.fq && gzip -k x.fq"},
};

INSTANTIATE_TEST_SUITE_P(Table, ShapeFileOfSamtools, testing::ValuesIn(kToolCases), TCaseName());

struct TDamageCase {
    const char* Name;
    // The command runs in the test's folder, where x.fa is already written. It must end with
    // status 0 even when it makes no x, which is why the missing file's command is true.
    const char* Command; // writes x from x.fa
    std::string Error;
};

void PrintTo(const TDamageCase& c, std::ostream* out) {
    *out << c.Name;
}

class ShapeFileDamaged : public testing::TestWithParam<TDamageCase> {};

TEST_P(ShapeFileDamaged, IsRefusedWithTheReason) {
    TTempFolder folder;
    WriteFile(folder / "x.fa", SampleFasta());
    const TChildResult tool = RunChild("/bin/sh", {"-c", GetParam().Command}, folder.Path());
    // Checked first, so that a command that failed, and so left no x, is not taken for the refusal
    // under test.
    ASSERT_EQ(tool.ExitStatus, 0) << tool.Err;
    try {
        ReadShapeFile(folder / "x");
        ADD_FAILURE() << "read";
    } catch (const EUnreadableShape& error) {
        // The / binds tighter than the +, so the path is put together first and the reason is then
        // added to it.
        EXPECT_EQ(error.Message(), folder / "x" + ": " + GetParam().Error);
    }
}

// Where x cannot be read at all, the reason is the system's own text for the error. The cut file
// keeps the first half of the gzip bytes, so it still begins as valid gzip and the fault shows
// only when the data runs out.
const TDamageCase kDamageCases[] = {
    {"missing", "true", "No such file or directory"},
    {"cut_short_gzip", "gzip -c x.fa > y && head -c $(($(wc -c < y) / 2)) y > x",
     "damaged or cut-short compressed data"},
    {"folder", "mkdir x", "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Table, ShapeFileDamaged, testing::ValuesIn(kDamageCases), TCaseName());

} // namespace
