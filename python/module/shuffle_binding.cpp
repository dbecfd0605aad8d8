#include "python/module/shuffle_binding.h"

#include <algorithm>
#include <array>
#include <memory>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <string>
#include <vector>

#include "cli/input/shuffle_input.h"
#include "cli/options/cli_options.h"
#include "cli/run/cli_seed.h"
#include "engine/draw/klet_shuffle.h"
#include "engine/run/usable_cores.h"
#include "python/module/letter_rows.h"
#include "python/module/one_hot.h"
#include "python/module/parallel_items.h"
#include "python/module/signal_watch.h"

namespace py = pybind11;

namespace {

// What the caller asks for, read by the command line's own reading of -k, --shuffles, --window
// and --seed, which refuses in its words; the sequences stand where --shuffle names a file,
// which the reading never opens.
struct TShuffleAsk {
    TShuffleRules Rules;
    std::uint32_t Shuffles = 1;
    std::uint32_t Seed = 0;
    std::uint32_t Threads = 1;
};

TShuffleAsk ReadAsk(const std::vector<std::string>& values) {
    std::vector<std::string> args{"--shuffle", "sequences"};
    args.insert(args.end(), values.begin(), values.end());
    const TCliParse parse = ParseCommandLine(args);
    if (parse.Action == acUsageError) {
        std::string lines;
        for (const TOptionError& error : parse.Errors) {
            lines += (lines.empty() ? "" : "\n") + error.Line;
        }
        throw py::value_error(lines);
    }
    TShuffleAsk ask;
    ask.Rules = parse.Options.Shuffle->Rules;
    ask.Shuffles = parse.Options.Shuffle->Shuffles;
    ask.Seed = parse.Options.Seed ? *parse.Options.Seed : ClockAndEntropySeed();
    // Every usable core unless -j names a number.
    ask.Threads = parse.Options.Threads != 0 ? parse.Options.Threads : UsableCores();
    return ask;
}

// The letters to shuffle: rows of any lengths, one after the other in `Letters` or read in
// place.
struct TShuffleInput {
    std::vector<const std::uint8_t*> Rows;
    std::vector<std::size_t> Lengths;
    std::vector<std::uint8_t> Decoded; // the letters of a one-hot array
};

constexpr std::uint32_t kLanes = TKletShuffler::kShuffleLanes;

// What one thread keeps from record to record: prepared records, refilled in place, and the
// work of up to four shuffles walked side by side.
struct TThreadShuffler {
    explicit TThreadShuffler(TShuffleRules rules)
        : Shufflers{TKletShuffler({}, rules), TKletShuffler({}, rules), TKletShuffler({}, rules),
                    TKletShuffler({}, rules)} {}

    std::array<TKletShuffler, kLanes> Shufflers;
    std::array<TShuffleWork, kLanes> Works;
};

// Rows a thread takes at once: four records walked side by side where a record has fewer than
// four shuffles to walk so itself.
std::size_t RowsAnItem(const TShuffleAsk& ask) {
    return ask.Shuffles < kLanes ? kLanes : 1;
}

// Shuffle `shuffle` of each of `count` records, numbered rows[i] and prepared in
// thread.Shufflers[i], written to place(i).
template <class TPlace>
void ShuffleGroup(TThreadShuffler& thread, std::uint32_t seed, const std::size_t* rows, std::uint32_t count,
                  std::uint32_t shuffle, const TPlace& place) {
    std::array<const TKletShuffler*, kLanes> records{};
    std::array<std::uint32_t, kLanes> states{};
    std::array<char*, kLanes> outs{};
    for (std::uint32_t i = 0; i < count; ++i) {
        records[i] = &thread.Shufflers[i];
        states[i] = ShuffleStreamState(seed, rows[i], shuffle);
        outs[i] = place(i);
    }
    TKletShuffler::ShuffleRecords(records.data(), states.data(), outs.data(), count, thread.Works.data());
}

// Shuffles first .. first + shuffles - 1 of `record` (prepared in `thread.Shuffler`), shuffle
// first + i written to `place(i)`: up to four at once, the same bytes as one at a time.
template <class TPlace>
void ShuffleRecord(TThreadShuffler& thread, std::uint32_t seed, std::size_t record, std::uint32_t first,
                   std::uint32_t shuffles, const TPlace& place) {
    for (std::uint32_t s = 0; s < shuffles; s += kLanes) {
        const std::uint32_t lanes = std::min(kLanes, shuffles - s);
        std::array<std::uint32_t, kLanes> states{};
        std::array<char*, kLanes> outs{};
        for (std::uint32_t lane = 0; lane < lanes; ++lane) {
            states[lane] = ShuffleStreamState(seed, record, first + s + lane);
            outs[lane] = place(s + lane);
        }
        thread.Shufflers[0].ShuffleSeveral(states.data(), outs.data(), lanes, thread.Works.data());
    }
}

// Shuffles every row `ask.Shuffles` times into `out`, where output row i * Shuffles + s, shuffle
// s of row i, starts at out + starts[i * Shuffles + s]: the records and shuffles of quilem-cli
// --shuffle FILE, row i being FILE's record i.
void ShuffleRows(const TShuffleInput& input, const TShuffleAsk& ask, const std::vector<std::size_t>& starts,
                 std::uint8_t* out) {
    TSignalWatch watch;
    const std::size_t rows = input.Rows.size();
    const std::size_t perItem = RowsAnItem(ask);
    const std::size_t items = (rows + perItem - 1) / perItem;
    const auto threads = static_cast<std::uint32_t>(std::clamp<std::size_t>(items, 1, ask.Threads));
    std::vector<TThreadShuffler> shufflers(threads, TThreadShuffler(ask.Rules));
    bool whole = false;
    {
        py::gil_scoped_release release;
        whole = RunItemsOnThreads(items, threads, watch, [&](unsigned thread, std::size_t item) {
            TThreadShuffler& mine = shufflers[thread];
            const std::size_t first = item * perItem;
            const auto group = static_cast<std::uint32_t>(std::min(perItem, rows - first));
            std::array<std::size_t, kLanes> numbers{};
            for (std::uint32_t g = 0; g < group; ++g) {
                const std::size_t row = first + g;
                numbers[g] = row;
                mine.Shufflers[g].Reset(
                    std::string_view(reinterpret_cast<const char*>(input.Rows[row]), input.Lengths[row]), ask.Rules);
            }
            if (perItem == 1) {
                ShuffleRecord(mine, ask.Seed, first, 0, ask.Shuffles, [&](std::uint32_t s) {
                    return reinterpret_cast<char*>(out + starts[first * ask.Shuffles + s]);
                });
                return;
            }
            for (std::uint32_t s = 0; s < ask.Shuffles; ++s) {
                ShuffleGroup(mine, ask.Seed, numbers.data(), group, s, [&](std::uint32_t g) {
                    return reinterpret_cast<char*>(out + starts[numbers[g] * ask.Shuffles + s]);
                });
            }
        });
    }
    if (!whole) {
        throw py::error_already_set();
    }
}

// A one-hot array's rows, each read back into letters, shuffled and made one-hot again by the
// thread that takes it, into an array of the same dtype and layout.
template <class T> py::array ShuffleOneHot(const py::array& given, TOneHotLayout layout, const TShuffleAsk& ask) {
    auto array = py::array_t<T, py::array::c_style>::ensure(given);
    if (!array) {
        throw py::error_already_set();
    }
    const py::ssize_t channelAxis = layout == olChannelsLast ? 2 : 1;
    if (array.shape(channelAxis) != 4) {
        throw py::value_error("shuffle: axis " + std::to_string(channelAxis) +
                              " of a one-hot array holds the 4 channels a c g t, not " +
                              std::to_string(array.shape(channelAxis)));
    }
    const auto count = static_cast<std::size_t>(array.shape(0));
    const auto length = static_cast<std::size_t>(array.shape(layout == olChannelsLast ? 1 : 2));
    const std::size_t outRows = count * ask.Shuffles;
    std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(outRows)};
    if (layout == olChannelsLast) {
        shape.insert(shape.end(), {static_cast<py::ssize_t>(length), 4});
    } else {
        shape.insert(shape.end(), {4, static_cast<py::ssize_t>(length)});
    }
    py::array_t<T> out(shape);
    T* outBase = out.mutable_data();
    const T* inBase = array.data();
    TSignalWatch watch;
    const std::size_t perItem = RowsAnItem(ask);
    const std::size_t items = (count + perItem - 1) / perItem;
    const auto threads = static_cast<std::uint32_t>(std::clamp<std::size_t>(items, 1, ask.Threads));
    struct TThreadRows {
        explicit TThreadRows(TShuffleRules rules) : Shuffler(rules) {}

        // The letters of the item's rows, and of up to four shuffles, made one-hot once they are
        // all written.
        std::vector<std::uint8_t> Letters;
        std::vector<std::uint8_t> Shuffled;
        TThreadShuffler Shuffler;
    };
    const std::uint32_t lanes = std::min(ask.Shuffles, kLanes);
    std::vector<TThreadRows> work(threads, TThreadRows(ask.Rules));
    for (TThreadRows& rows : work) {
        rows.Letters.resize(length * perItem);
        rows.Shuffled.resize(length * kLanes);
    }
    // The first row that is no one-hot block, and its position there.
    std::mutex badMutex;
    std::size_t badRow = count;
    std::size_t badPosition = 0;
    bool whole = false;
    {
        py::gil_scoped_release release;
        whole = RunItemsOnThreads(items, threads, watch, [&](unsigned thread, std::size_t item) {
            TThreadRows& rows = work[thread];
            const std::size_t first = item * perItem;
            const std::size_t end = std::min(first + perItem, count);
            // The item's good rows, each prepared in a shuffler of its own.
            std::array<std::size_t, kLanes> numbers{};
            std::uint32_t group = 0;
            for (std::size_t row = first; row < end; ++row) {
                std::uint8_t* letters = rows.Letters.data() + group * length;
                const std::size_t bad = LettersOfOneHot(inBase + row * length * 4, length, layout, false, letters);
                if (bad != length) {
                    const std::lock_guard<std::mutex> lock(badMutex);
                    if (row < badRow) {
                        badRow = row;
                        badPosition = bad;
                    }
                    continue;
                }
                rows.Shuffler.Shufflers[group].Reset(std::string_view(reinterpret_cast<const char*>(letters), length),
                                                     ask.Rules);
                numbers[group++] = row;
            }
            const auto place = [&](std::uint32_t lane) {
                return reinterpret_cast<char*>(rows.Shuffled.data() + lane * length);
            };
            if (perItem == 1) {
                if (group == 0) {
                    return;
                }
                for (std::uint32_t s = 0; s < ask.Shuffles; s += lanes) {
                    const std::uint32_t some = std::min(lanes, ask.Shuffles - s);
                    ShuffleRecord(rows.Shuffler, ask.Seed, first, s, some, place);
                    for (std::uint32_t lane = 0; lane < some; ++lane) {
                        FillOneHot(rows.Shuffled.data() + lane * length, length, layout,
                                   outBase + (first * ask.Shuffles + s + lane) * length * 4);
                    }
                }
                return;
            }
            for (std::uint32_t s = 0; s < ask.Shuffles; ++s) {
                ShuffleGroup(rows.Shuffler, ask.Seed, numbers.data(), group, s, place);
                for (std::uint32_t g = 0; g < group; ++g) {
                    FillOneHot(rows.Shuffled.data() + g * length, length, layout,
                               outBase + (numbers[g] * ask.Shuffles + s) * length * 4);
                }
            }
        });
    }
    if (!whole) {
        throw py::error_already_set();
    }
    if (badRow != count) {
        throw py::value_error("shuffle: position " + std::to_string(badPosition + 1) + " of sequence " +
                              std::to_string(badRow + 1) + " is neither a single 1 nor all zeros");
    }
    return out;
}

py::object Shuffle(const py::object& sequences, const std::vector<std::string>& values, const std::string& layoutText) {
    const TShuffleAsk ask = ReadAsk(values);
    if (py::isinstance<py::array>(sequences)) {
        auto array = py::reinterpret_borrow<py::array>(sequences);
        // An array of three dimensions, or of anything but ASCII bytes, is one-hot.
        if (array.ndim() == 3 || !array.dtype().is(py::dtype::of<std::uint8_t>())) {
            if (array.ndim() != 3) {
                throw py::value_error("shuffle: a one-hot array has 3 dimensions, not " + std::to_string(array.ndim()));
            }
            if (layoutText != "NLC" && layoutText != "NCL") {
                throw py::value_error("shuffle: layout is \"NLC\" (N, length, 4) or \"NCL\" (N, 4, length), not \"" +
                                      layoutText + "\"");
            }
            const TOneHotLayout layout = layoutText == "NLC" ? olChannelsLast : olChannelsFirst;
            const py::dtype dtype = array.dtype();
            if (dtype.is(py::dtype::of<std::uint8_t>())) {
                return ShuffleOneHot<std::uint8_t>(array, layout, ask);
            }
            if (dtype.is(py::dtype::of<bool>())) {
                return ShuffleOneHot<bool>(array, layout, ask);
            }
            if (dtype.is(py::dtype::of<float>())) {
                return ShuffleOneHot<float>(array, layout, ask);
            }
            if (dtype.is(py::dtype::of<double>())) {
                return ShuffleOneHot<double>(array, layout, ask);
            }
            throw py::type_error("shuffle: a one-hot array is uint8, bool, float32 or float64, not " +
                                 std::string(py::str(static_cast<const py::handle&>(dtype))));
        }
    }
    const bool isArray = py::isinstance<py::array>(sequences);
    const TLetterRows letters = ReadLetterRows(sequences, "shuffle", !isArray);
    TShuffleInput input;
    input.Rows = letters.rows;
    input.Lengths = letters.lengths;
    const std::size_t outRows = input.Rows.size() * ask.Shuffles;
    std::vector<std::size_t> starts(outRows);
    std::size_t total = 0;
    for (std::size_t r = 0; r < outRows; ++r) {
        starts[r] = total;
        total += input.Lengths[r / ask.Shuffles];
    }
    const bool single = letters.single && ask.Shuffles == 1;
    if (isArray) {
        std::vector<py::ssize_t> shape;
        if (!single) {
            shape.push_back(static_cast<py::ssize_t>(outRows));
        }
        shape.push_back(static_cast<py::ssize_t>(letters.length));
        py::array_t<std::uint8_t> out(shape);
        ShuffleRows(input, ask, starts, out.mutable_data());
        return out;
    }
    std::vector<std::uint8_t> out(total);
    ShuffleRows(input, ask, starts, out.data());
    const auto make = [&](std::size_t r) -> py::object {
        const char* data = reinterpret_cast<const char*>(out.data() + starts[r]);
        const std::size_t size = input.Lengths[r / ask.Shuffles];
        if (letters.isBytes[r / ask.Shuffles]) {
            return py::bytes(data, size);
        }
        return py::str(data, size);
    };
    if (single) {
        return make(0);
    }
    py::list shuffled(outRows);
    for (std::size_t r = 0; r < outRows; ++r) {
        shuffled[r] = make(r);
    }
    return shuffled;
}

} // namespace

void BindShuffle(py::module_& module) {
    module.def("shuffle", &Shuffle, py::arg("sequences"), py::arg("values"), py::arg("layout"));
}
