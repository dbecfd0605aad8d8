#include "cli/input/shape_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <htslib/bgzf.h>
#include <htslib/hts_log.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "cli/input/htslib_calls.h"
#include "cli/input/record_name_table.h"
#include "engine/run/shape_text.h"

namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;
// A name and five numbers of 20 digits with their tabs.
constexpr std::size_t kLongestFaiLine = kLongestRecordName + 6 * 21;
// A record's line with its gaps: some millions of them.
constexpr std::size_t kLongestGapsLine = std::size_t{64} << 20;
constexpr std::uint64_t kLongestRecord = 4294967295u;

struct TCloseFile {
    const THtslibCalls* Calls;
    void operator()(BGZF* file) const { Calls->Close(file); }
};

// The file's bytes a chunk at a time.
class TShapeInput {
public:
    explicit TShapeInput(const std::string& path)
        : path_(path), calls_(HtslibCalls()), file_(nullptr, TCloseFile{calls_}), buffer_(kChunk) {
        if (calls_ == nullptr)
            throw EUnreadableShape(path + ": reading it takes htslib, and this system has no " + HtslibName());
        // htslib writes its own complaints to stderr; the failures are told here, once.
        calls_->SetLogLevel(HTS_LOG_OFF);
        errno = 0;
        file_.reset(calls_->Open(path.c_str(), "r"));
        if (!file_)
            throw EUnreadableShape(path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be opened"));
    }

    // The next bytes; empty at the end of the file.
    std::string_view Next() {
        errno = 0;
        const ssize_t read = calls_->Read(file_.get(), buffer_.data(), buffer_.size());
        if (read < 0) {
            const int error = (file_->errcode & BGZF_ERR_IO) != 0 ? errno : 0;
            throw EUnreadableShape(path_ + ": " +
                                   (error != 0 ? std::strerror(error) : "damaged or cut-short compressed data"));
        }
        return {buffer_.data(), static_cast<std::size_t>(read)};
    }

private:
    const std::string path_;
    const THtslibCalls* const calls_;
    std::unique_ptr<BGZF, TCloseFile> file_;
    std::vector<char> buffer_;
};

// Records its failures with the file's name and the line.
class TShapeReader {
public:
    explicit TShapeReader(const std::string& path) : path_(path) {}

    [[noreturn]] void Fail(std::uint64_t line, const std::string& why) const {
        throw EUnreadableShape(path_ + ": line " + std::to_string(line) + ": " + why);
    }

    // Refuses a name that cannot stand in a header, saying which byte.
    void CheckName(std::uint64_t line, std::string_view name) const {
        if (name.empty())
            Fail(line, "a record without a name");
        if (name.size() > kLongestRecordName)
            Fail(line, "a name longer than " + std::to_string(kLongestRecordName) + " bytes");
        if (IsValidRecordName(name))
            return;
        const auto bad = std::find_if(name.begin(), name.end(), [](char c) { return c <= ' ' || c >= '\x7f'; });
        std::array<char, 8> hex{};
        std::snprintf(hex.data(), hex.size(), "0x%02x", static_cast<unsigned char>(*bad));
        Fail(line, std::string("the byte ") + hex.data() + " in the name: a name is printable ASCII without blanks");
    }

    std::uint32_t Records() const { return shape_.Count(); }

    void Add(std::uint64_t line, std::string_view name, std::uint64_t letters) {
        CheckName(line, name);
        if (letters == 0)
            Fail(line, "a record without letters");
        if (letters > kLongestRecord)
            Fail(line, "a record of more than 4294967295 letters");
        if (shape_.Count() == kMostRecords)
            Fail(line, "more than 4294967295 records");
        if (const std::uint32_t earlier = names_.Find(shape_, name); earlier != 0)
            Fail(line,
                 "the name " + std::string(name) + " again, first on line " + std::to_string(lines_[earlier - 1]));
        shape_.Add(name, static_cast<std::uint32_t>(letters));
        lines_.push_back(line);
        names_.Insert(shape_, shape_.Count());
    }

    TRecordShape Finish() { return std::move(shape_); }

private:
    const std::string path_;
    TRecordShape shape_;
    std::vector<std::uint64_t> lines_; // the line of each record
    TRecordNameTable names_;
};

// A column of digits alone, as a number of 64 bits; nothing for anything else.
std::optional<std::uint64_t> Number(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void ReadFaiLine(TShapeReader& reader, std::uint64_t line, std::string_view text, std::vector<TRecordGap>& gaps) {
    constexpr std::array<const char*, 6> kColumns = {"name",         "length",     "offset",
                                                     "line letters", "line bytes", "quality offset"};
    std::array<std::string_view, 6> columns;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        if (count < columns.size())
            columns[count] = text.substr(start, tab == std::string_view::npos ? tab : tab - start);
        ++count;
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (count != 2 && count != 3 && count != 5 && count != 6)
        reader.Fail(line, std::to_string(count) + (count == 1 ? " column" : " columns") +
                              ", not the 5 or 6 of a FASTA index nor the 2 of a name and a length");
    reader.CheckName(line, columns[0]);
    const std::string_view length = columns[1];
    if (length.empty() || !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
        reader.Fail(line, "column 2 (length) is not a number");
    for (std::size_t i = 2; i < count && count != 3; ++i)
        if (!Number(columns[i]))
            reader.Fail(line, "column " + std::to_string(i + 1) + " (" + kColumns[i] + ") is not a number");
    // Digits beyond 64 bits are a length beyond 32 bits all the same.
    const auto letters = Number(length);
    reader.Add(line, columns[0], letters ? *letters : kLongestRecord + 1);
    // The shape's compact text, with the gaps that a report keeps of a record.
    if (count == 3 && !ParseGapsColumn(columns[2], reader.Records(), static_cast<std::uint32_t>(*letters), gaps))
        reader.Fail(line, "column 3 is not the gaps of the record: BEGIN-END pairs from 0, END excluded, in order "
                          "and apart, within its length, joined by commas");
}

TRecordShape ReadFai(TShapeReader& reader, TShapeInput& input, std::string_view bytes) {
    std::vector<TRecordGap> gaps;
    std::string text;
    std::uint64_t line = 1;
    for (; !bytes.empty(); bytes = input.Next()) {
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            const std::string_view part = bytes.substr(0, end);
            text.append(part);
            // Only the gaps of a report's shape make a line longer, after its name and length.
            if (text.size() > kLongestFaiLine) {
                // A FASTA index's columns are numbers; the gaps hold a dash from their first pair on.
                const std::string_view head = std::string_view(text).substr(0, kLongestFaiLine);
                const std::size_t second = head.find('\t', head.find('\t') + 1);
                if (second == std::string_view::npos || head.find('\t', second + 1) != std::string_view::npos ||
                    head.find('-', second) == std::string_view::npos)
                    reader.Fail(line, "longer than the " + std::to_string(kLongestFaiLine) +
                                          " bytes of a longest name and its numbers");
                if (text.size() > kLongestGapsLine)
                    reader.Fail(line, "longer than the " + std::to_string(kLongestGapsLine) +
                                          " bytes of a record's name, length and gaps");
            }
            if (end == std::string_view::npos)
                break;
            ReadFaiLine(reader, line, text, gaps);
            text.clear();
            ++line;
            bytes.remove_prefix(end + 1);
        }
    }
    // A last line without its line end.
    if (!text.empty())
        ReadFaiLine(reader, line, text, gaps);
    TRecordShape shape = reader.Finish();
    shape.SetGaps(std::move(gaps));
    return shape;
}

// A FASTA or FASTQ file as a machine of states, a byte at a time; a line of letters goes by
// without being kept.
class TSequenceReader {
public:
    TSequenceReader(TShapeReader& reader, bool fastq, TSequenceVisitor* visitor)
        : reader_(reader), fastq_(fastq), visitor_(visitor) {}

    void Read(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (state_ == stLetters) {
                // The letters of a line, counted in one sweep up to its end.
                const std::size_t end = std::min(bytes.find('\n', i), bytes.size());
                Sweep(bytes.substr(i, end - i));
                if (letters_ > kLongestRecord)
                    reader_.Fail(header_, "a record of more than 4294967295 letters");
                i = end;
                if (end < bytes.size())
                    EndLine(stLineStart);
                continue;
            }
            Step(c);
        }
    }

    TRecordShape Finish() {
        if (fastq_ && state_ != stRecordEnd && state_ != stQualityEnd) {
            if (state_ == stQuality)
                reader_.Fail(header_, "a quality shorter than its sequence");
            reader_.Fail(header_, "a FASTQ record without its + line");
        }
        if (state_ == stName)
            EndName();
        EndRecord();
        TRecordShape shape = reader_.Finish();
        shape.SetGaps(std::move(gaps_));
        return shape;
    }

private:
    enum TState {
        stLineStart, // at a line's start within a record, or before the first
        stName,      // in a header's first word
        stHeader,    // in a header after its first word
        stLetters,   // in a line of letters
        stPlus,      // in a FASTQ record's + line
        stQuality,   // in a FASTQ record's quality, qualities_ to go
        stQualityEnd,
        stRecordEnd, // at a line's start after a FASTQ record
    };

    void Step(char c) {
        const char header = fastq_ ? '@' : '>';
        switch (state_) {
        case stLineStart:
            if (c == header && (!fastq_ || !open_)) {
                StartRecord();
                return;
            }
            if (fastq_ && c == '+') {
                state_ = stPlus;
                return;
            }
            if (fastq_ && c == '@')
                reader_.Fail(header_, "a FASTQ record without its + line");
            if (c == '\n') {
                EndLine(stLineStart);
                return;
            }
            state_ = stLetters;
            Sweep(std::string_view(&c, 1));
            return;
        case stName:
            if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n') {
                EndName();
                if (c == '\n')
                    EndLine(stLineStart);
                else
                    state_ = stHeader;
                return;
            }
            // One byte past the longest, for CheckName to refuse.
            if (name_.size() <= kLongestRecordName)
                name_ += c;
            return;
        case stHeader:
            if (c == '\n')
                EndLine(stLineStart);
            return;
        case stLetters: // counted by Read
            return;
        case stPlus:
            if (c == '\n') {
                qualities_ = letters_;
                EndLine(letters_ == 0 ? stRecordEnd : stQuality);
            }
            return;
        case stQuality:
            if (c == '\n')
                EndLine(stQuality);
            else if (c != '\r' && --qualities_ == 0)
                state_ = stQualityEnd;
            return;
        case stQualityEnd:
            if (c == '\n')
                EndLine(stRecordEnd);
            else if (c != '\r')
                reader_.Fail(line_, "a quality longer than its sequence");
            return;
        case stRecordEnd:
            if (c == '@')
                StartRecord();
            else if (c == '\n')
                EndLine(stRecordEnd);
            else
                reader_.Fail(line_, "a line after a FASTQ record that is not a header");
            return;
        }
    }

    // Counts the bytes of a line of letters that are neither blanks nor controls, marks where runs
    // of N begin and end, and hands the letters to the visitor.
    void Sweep(std::string_view line) {
        std::size_t run = 0; // where the letters not yet handed to the visitor start
        for (std::size_t k = 0; k < line.size(); ++k) {
            const char b = line[k];
            if (b > ' ' && b < '\x7f') {
                if ((b == 'N' || b == 'n') && !fastq_) {
                    if (!inGap_) {
                        inGap_ = true;
                        gapBegin_ = letters_;
                    }
                } else if (inGap_) {
                    EndGap();
                }
                ++letters_;
            } else if (visitor_ != nullptr) {
                if (k > run)
                    visitor_->Letters(line.substr(run, k - run));
                run = k + 1;
            }
        }
        if (visitor_ != nullptr && line.size() > run)
            visitor_->Letters(line.substr(run));
    }

    // A gap of a record too long is refused with the record.
    void EndGap() {
        inGap_ = false;
        if (letters_ <= kLongestRecord)
            gaps_.push_back({record_, static_cast<std::uint32_t>(gapBegin_), static_cast<std::uint32_t>(letters_)});
    }

    void StartRecord() {
        EndRecord();
        open_ = true;
        record_ = reader_.Records() + 1;
        header_ = line_;
        name_.clear();
        letters_ = 0;
        state_ = stName;
    }

    void EndName() { reader_.CheckName(header_, name_); }

    void EndRecord() {
        if (!open_)
            return;
        if (inGap_)
            EndGap();
        reader_.Add(header_, name_, letters_);
        if (visitor_ != nullptr)
            visitor_->RecordEnd();
        open_ = false;
    }

    void EndLine(TState next) {
        ++line_;
        state_ = next;
    }

    TShapeReader& reader_;
    const bool fastq_;
    TState state_ = stLineStart;
    std::uint64_t line_ = 1;
    bool open_ = false;
    std::uint64_t header_ = 1; // the line of the record's header
    std::string name_;
    std::uint64_t letters_ = 0;
    std::uint64_t qualities_ = 0;
    TSequenceVisitor* const visitor_;
    // The record's number, and the runs of N so far, the last one open while inGap_.
    std::uint32_t record_ = 0;
    bool inGap_ = false;
    std::uint64_t gapBegin_ = 0;
    std::vector<TRecordGap> gaps_;
};

} // namespace

TRecordShape ReadShapeFile(const std::string& path, TSequenceVisitor* visitor) {
    TShapeInput input(path);
    TShapeReader reader(path);
    const std::string_view first = input.Next();
    if (first.empty())
        reader.Fail(1, "an empty file");
    if (first.front() != '>' && first.front() != '@')
        return ReadFai(reader, input, first);
    TSequenceReader sequences(reader, first.front() == '@', visitor);
    for (std::string_view bytes = first; !bytes.empty(); bytes = input.Next())
        sequences.Read(bytes);
    return sequences.Finish();
}
