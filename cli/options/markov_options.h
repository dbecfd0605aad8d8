#pragma once

// The Markov background of quilem-cli's records: --like FILE --order K draws the letters from
// the chain of order K counted in FILE (engine/draw/markov_chain.h), one draw each and no pool,
// rather than from the pools of FILE's composition; --order 0, the default, is --like alone.
// --chain FILE, which the report's canonical arguments name and --help does not show, reads a
// chain's canonical text (markov_chain_text.h) instead, so that a run can be made again
// without the file it was counted from.
// --per-record draws each record from a chain of its own, counted in the record of FILE that it
// is (record_chains.h): the records are FILE's own, or those of --shape, each taking the chain of
// FILE's record of its name. The report keeps the chains as one text (RecordChainsText), which
// --chain reads as well.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input/record_chains.h"
#include "cli/options/option_error.h"

// A chain of the highest order is a few MB of text; anything far larger is no chain, and is not
// read into memory.
inline constexpr std::uint64_t kMostChainBytes = 16 * 1024 * 1024;
// The chains of a run's records (--per-record) take a little more as text than in memory.
inline constexpr std::uint64_t kMostRecordChainsBytes = 2 * kMostRecordChainBytes;

struct TAskedOptions;
struct TResolvedOptions;
class TFileSystem;
class TKmerCounts;

// An order as --order takes it: the fields' integer syntax, 0..kMaxMarkovOrder.
std::optional<std::uint32_t> ParseOrderText(std::string_view text);

struct TMarkovTexts {
    std::optional<std::string> Order; // as given to --order
    std::optional<std::string> Chain; // as given to --chain
    bool Like = false;                // whether --like was given
    bool PerRecord = false;           // whether --per-record was given
    std::string LikeFile;             // as given to --like
};

// Which of the options that give records their lengths were given beside --per-record.
struct TPerRecordTexts {
    bool Length = false;
    bool Count = false;
    bool FirstRecord = false;
};

// With --per-record and no --shape: -l is refused, -n only counts a slice's records.
std::vector<TOptionError> CheckPerRecordCount(const TPerRecordTexts& texts, const TOptionSpelling& spelling);

// Reads the file of --like for --per-record: its composition and the chain of the whole file,
// as MeasureLike does, and the chain of each record into options.RecordChains, for the records
// of options.Shape when --shape gave one (by name), else for FILE's own, which become
// options.Shape (with the count of a run without -n, as ReadShapeOption sets it).
std::vector<TOptionError> MeasureRecordChains(const std::string& path, std::uint32_t order,
                                              const TAskedOptions& options, TResolvedOptions& resolved);

// What is wrong with the options of the chain, each starting with the option's name; sets
// `order` to the order asked for.
std::vector<TOptionError> CheckMarkovOptions(const TMarkovTexts& texts, std::uint32_t& order);

// Reads the file of --like: its composition into the percent fields of `options`, as
// MeasureComposition does, and with an order of 1 or more the chain counted in the same read
// into options.Chain; the refusal when the file cannot be read or holds no letter.
std::vector<TOptionError> MeasureLike(const std::string& path, std::uint32_t order, TResolvedOptions& resolved);

// The counts per context below which a chain copies its file rather than its statistics: with
// fewer than some ten letters seen after each context, most of its rows send each context to
// the letters that followed it in the file, and long stretches of the file come out again.
inline constexpr std::uint64_t kFewestCountsPerContext = 10;

// The highest order, up to words.Order(), whose contexts the words counted fill with
// kFewestCountsPerContext counts each on average: the words of K + 1 letters counted, shared
// among the 4^K contexts of K letters. 0 when no order above it does.
std::uint32_t HighestSupportedOrder(const TKmerCounts& words);

// The warning for a chain counted in `path` of an order above the one that its words support;
// nothing when they support it.
std::optional<std::string> SparseChainWarning(const TKmerCounts& words, const std::string& path);

// Reads the chain of --chain from `system` into options.Chain, or the chains of a run's records
// into options.RecordChains; the error when the file cannot be read or holds no chain's text.
std::vector<TOptionError> ReadChainFile(TFileSystem& system, const std::string& path, TResolvedOptions& resolved);
