/*
 * Turns chains into text and back, row by row, and refuses any text that strays from the written
 * form. The writer and the reader walk the contexts in the same order, so a row's place gives its
 * context and the label at its start is just checked against it. The reader takes one line at a
 * time through a shared line counter, which puts the number of the failing line in the error. The
 * text for several records is the single-chain texts joined under a header, and reading it splits
 * them apart again and hands each distinct one to the single-chain reader.
 */
#include "engine/draw/markov_chain_text.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr std::string_view kFirstLine = "quilem markov chain 1";
constexpr std::string_view kRecordChainsLine = "quilem record chains 1";
constexpr char kLetters[4] = {'a', 'c', 'g', 't'};

// Takes two bits a letter from the low end and fills the text from its back, so the newest letter
// stands last: length 2 and context 6 (binary 01 10) give g, then c before it, "cg".
std::string ContextText(std::uint32_t length, std::uint32_t context) {
    if (length == 0)
        return "-";
    std::string text(length, ' ');
    for (std::uint32_t i = length; i-- > 0; context >>= 2)
        text[i] = kLetters[context & 3];
    return text;
}

// The text's lines one by one, each without its LF; every line must end in one.
class TLineReader {
public:
    explicit TLineReader(std::string_view text) : rest_(text) {}

    bool AtEnd() const { return rest_.empty(); }

    std::string_view Next() {
        // Counted before the search, so that Refuse names the line being read, here and in the
        // caller's checks after it.
        ++number_;
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos)
            Refuse("it does not end in a line end");
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return line;
    }

    [[noreturn]] void Refuse(const std::string& why) const {
        throw EChainTextUnreadable("not a Markov chain: line " + std::to_string(number_) + ": " + why);
    }

private:
    std::string_view rest_;
    std::uint32_t number_ = 0;
};

// A decimal number without sign or leading zeros up to `most`, the whole of `text`.
bool ReadNumber(std::string_view text, std::uint64_t most, std::uint64_t& value) {
    // from_chars would take "007" as 7, giving one number two spellings; a lone "0" passes.
    if (text.empty() || (text.size() > 1 && text.front() == '0') || text.front() == '+')
        return false;
    // A minus sign fails for an unsigned value, and a number past 64 bits comes back as an error
    // rather than wrapped.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= most;
}

} // namespace

std::string ChainText(const TMarkovChain& chain) {
    std::string text(kFirstLine);
    text += "\norder ";
    text += std::to_string(chain.Order());
    text += '\n';
    // Shorter contexts come first, 4^length of them for each length: order 2 gives 1 + 4 + 16 = 21
    // rows. FromRows relies on this order.
    for (std::uint32_t length = 0; length <= chain.Order(); ++length)
        for (std::uint32_t context = 0; context < (std::uint32_t{1} << (2 * length)); ++context) {
            text += ContextText(length, context);
            for (const std::uint64_t steps : chain.Row(length, context)) {
                text += ' ';
                text += std::to_string(steps);
            }
            text += '\n';
        }
    return text;
}

TMarkovChain ChainFromText(std::string_view text) {
    TLineReader lines(text);
    if (lines.Next() != kFirstLine)
        lines.Refuse("it does not start with \"" + std::string(kFirstLine) + "\"");
    const std::string_view orderLine = lines.Next();
    std::uint64_t order = 0;
    if (!orderLine.starts_with("order ") || !ReadNumber(orderLine.substr(6), kMaxMarkovOrder, order))
        lines.Refuse("not \"order\" and a number from 0 to " + std::to_string(kMaxMarkovOrder));

    std::vector<TChainRow> rows;
    for (std::uint32_t length = 0; length <= order; ++length)
        for (std::uint32_t context = 0; context < (std::uint32_t{1} << (2 * length)); ++context) {
            const std::string expected = ContextText(length, context);
            std::string_view line = lines.Next();
            if (!line.starts_with(expected + " "))
                lines.Refuse("not the row of the context " + expected);
            line.remove_prefix(expected.size() + 1);
            TChainRow row{};
            std::uint64_t sum = 0;
            for (std::size_t letter = 0; letter < 4; ++letter) {
                // The fourth number takes all that is left of the line, so a fifth number or a
                // trailing space ends up in ReadNumber and is refused.
                const std::size_t end = letter < 3 ? line.find(' ') : line.size();
                if (end == std::string_view::npos || !ReadNumber(line.substr(0, end), kChainSteps, row[letter]))
                    lines.Refuse("not four numbers of steps");
                // Cannot overflow: four numbers of at most 2^32 add up to at most 2^34.
                sum += row[letter];
                line.remove_prefix(letter < 3 ? end + 1 : end);
            }
            if (sum != kChainSteps)
                lines.Refuse("the steps do not add up to " + std::to_string(kChainSteps));
            rows.push_back(row);
        }
    // Reading the extra line moves the counter on to it, so the message names that line and not
    // the last good row.
    if (!lines.AtEnd()) {
        lines.Next();
        lines.Refuse("more lines than the rows of order " + std::to_string(order));
    }
    return TMarkovChain::FromRows(static_cast<std::uint32_t>(order), rows);
}

std::string RecordChainsText(const std::vector<std::shared_ptr<const TMarkovChain>>& chains) {
    std::string text(kRecordChainsLine);
    text += "\nrecords ";
    text += std::to_string(chains.size());
    text += '\n';
    // Records that share a chain (a file's, where theirs had no letter) share its text.
    const TMarkovChain* last = nullptr;
    std::string lastText;
    for (const std::shared_ptr<const TMarkovChain>& chain : chains) {
        // Compares with the record just before, by address; equal chains held as separate objects
        // are written out again, with the same text.
        if (chain.get() != last) {
            lastText = ChainText(*chain);
            last = chain.get();
        }
        text += lastText;
    }
    return text;
}

bool IsRecordChainsText(std::string_view text) {
    return text.starts_with(std::string(kRecordChainsLine) + "\n");
}

std::vector<std::shared_ptr<const TMarkovChain>> RecordChainsFromText(std::string_view text) {
    const auto refuse = [](const std::string& why) {
        return EChainTextUnreadable("not the chains of records: " + why);
    };
    if (!IsRecordChainsText(text))
        throw refuse("it does not start with \"" + std::string(kRecordChainsLine) + "\"");
    text.remove_prefix(kRecordChainsLine.size() + 1);
    const std::size_t end = text.find('\n');
    std::uint64_t count = 0;
    // The prefix holds no LF, so once it matches, end is at least 8 and the subtraction cannot
    // wrap.
    if (end == std::string_view::npos || !text.starts_with("records ") ||
        !ReadNumber(text.substr(8, end - 8), UINT32_MAX, count))
        throw refuse("line 2 is not \"records\" and a number");
    text.remove_prefix(end + 1);
    const std::string next = "\n" + std::string(kFirstLine) + "\n";
    std::vector<std::shared_ptr<const TMarkovChain>> chains;
    // The keys are views into the caller's text, which outlasts this map.
    std::map<std::string_view, std::shared_ptr<const TMarkovChain>> read;
    while (!text.empty()) {
        if (chains.size() == count)
            throw refuse("more chains than its " + std::to_string(count) + " records");
        // The chain at the front has no LF before its first line, so the search finds the one
        // after it. Cutting at stop + 1 leaves that LF with the chain it ends.
        const std::size_t stop = text.find(next);
        const std::string_view one = text.substr(0, stop == std::string_view::npos ? text.size() : stop + 1);
        text.remove_prefix(one.size());
        std::shared_ptr<const TMarkovChain>& chain = read[one];
        if (!chain) {
            try {
                chain = std::make_shared<const TMarkovChain>(ChainFromText(one));
            } catch (const EChainTextUnreadable& error) {
                // The record number counts from 1, and the line number inside the message counts
                // from the start of that record's own chain.
                throw refuse("record " + std::to_string(chains.size() + 1) + "'s chain is " + error.Message());
            }
        }
        chains.push_back(chain);
    }
    if (chains.size() != count)
        throw refuse(std::to_string(chains.size()) + " chains for its " + std::to_string(count) + " records");
    return chains;
}
