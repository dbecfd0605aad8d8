/*
 * Carries out a run whose values come from the host's fields: it corrects the percentages,
 * announces the start, writes the records one at a time and reports the end. Length and count are
 * read once, but the percentages are read again for each record, since the fields can change while
 * events are serviced. RunAndClose puts the same ending around any run's work, so the host hears
 * of the end before the closing message is shown.
 */
#include "engine/run/generation_run.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "engine/draw/sequence_generator.h"
#include "engine/output/record_writer.h"
#include "fields/integer_text.h"

namespace {

// The order is that of TComposition's values. T must stay last: the correction of a low sum adds
// up the first three fields and writes the fourth.
constexpr std::array<TParamField, 4> kPercentFields{pfPercentA, pfPercentC, pfPercentG, pfPercentT};

std::int32_t Sum(const std::array<std::int32_t, 4>& values) {
    return values[0] + values[1] + values[2] + values[3];
}

} // namespace

TComposition ReadRecordComposition(TRunHost& host) {
    std::array<std::uint8_t, 4> v{};
    // Only the low 8 bits are kept, so 300 would become 44.
    for (std::size_t i = 0; i < 4; ++i)
        v[i] = static_cast<std::uint8_t>(IntegerTextValue(host.FieldText(kPercentFields[i])));
    return TComposition{v[0], v[1], v[2], v[3]};
}

// A field whose text is not a number keeps its value from `last`, so a half-edited field does not
// turn into 0 between two records.
TComposition ReadRecordComposition(TRunHost& host, const TComposition& last) {
    std::array<std::uint8_t, 4> v{last.a, last.c, last.g, last.t};
    for (std::size_t i = 0; i < 4; ++i)
        if (const std::optional<std::int32_t> value = ParseIntegerText(host.FieldText(kPercentFields[i])))
            v[i] = static_cast<std::uint8_t>(*value);
    return TComposition{v[0], v[1], v[2], v[3]};
}

void CorrectComposition(TRunHost& host) {
    // Each value is the low 16 bits of its field, signed; sums of four such values cannot
    // overflow 32 bits.
    std::array<std::int32_t, 4> values{};
    for (std::size_t i = 0; i < 4; ++i)
        values[i] = static_cast<std::int16_t>(IntegerTextValue(host.FieldText(kPercentFields[i])));

    if (Sum(values) > 100) {
        host.PlainMessage("Sum of per cent values is higher than 100%");
        // Each step brings the sum to 100 or sets a positive value to 0, and the new value is
        // below the old one, so this ends within four steps whatever the values are.
        while (Sum(values) > 100) {
            const auto largest =
                static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
            const std::int32_t others = Sum(values) - values[largest];
            // 50, 40, 30, 20 becomes 10, 40, 30, 20 in one step. 90, 80, 70, 60 takes three: 90
            // and 80 go to 0, then 70 becomes 40. The loop ends at exactly 100, so the branch for
            // a low sum does not follow it.
            values[largest] = std::max(100 - others, 0);
            host.SetFieldText(kPercentFields[largest], IntegerToText(values[largest]));
        }
    }
    if (Sum(values) < 100) {
        host.PlainMessage("Sum of percent values is lower than 100%");
        // Read again at full width; the difference wraps in 32 bits, done unsigned.
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 3; ++i)
            sum += static_cast<std::uint32_t>(IntegerTextValue(host.FieldText(kPercentFields[i])));
        // T takes the whole difference whatever it held before: 20, 30, 10 gives 40.
        host.SetFieldText(pfPercentT, IntegerToText(static_cast<std::int32_t>(100u - sum)));
    }
}

namespace {

void SayComputing(TRunHost& host) {
    host.SetStatus(kComputingStatus);
    host.RunStarted();
    host.ServiceEvents();
}

} // namespace

// The correction comes before the check for a file name, so a refused run may still have shown a
// message and changed the fields.
std::optional<TComposition> BeginRun(TRunHost& host) {
    CorrectComposition(host);
    if (host.OutputFileName().empty())
        return std::nullopt;
    // Read before anything is serviced: the correction has just left a number in every field.
    const TComposition corrected = ReadRecordComposition(host);
    SayComputing(host);
    return corrected;
}

bool StartRun(TRunHost& host) {
    if (host.OutputFileName().empty())
        return false;
    SayComputing(host);
    return true;
}

namespace {

// What a run says once it has told its end.
void CloseRun(TRunHost& host, const TRunOutcome& outcome) {
    switch (outcome.End) {
    case reCompleted:
        host.SetStatus(kReadyStatus);
        host.PlainMessage(kEndMessage);
        host.ServiceEvents();
        return;
    case reStopped:
        host.SetStatus(kReadyStatus);
        host.InformationBox(StoppedMessage(outcome.Written, outcome.Asked));
        host.ServiceEvents();
        return;
    case reRefused:
        host.InformationBox("Writing file not selected!");
        return;
    case reFailed:
        return;
    }
}

TRunOutcome WriteGeneration(TRunHost& host, TOutputFile& output, TRandomSource& source) {
    const std::optional<TComposition> corrected = BeginRun(host);
    if (!corrected)
        return {reRefused};

    const auto length = static_cast<std::uint32_t>(IntegerTextOrDefault(host.FieldText(pfLength), 0));
    std::uint32_t count = 0;
    std::uint32_t written = 0;
    // With a length of 0 no file is opened and count stays 0, so the run ends as completed.
    if (length != 0) {
        // The low 16 bits count: 65537 asks for one record.
        count = static_cast<std::uint16_t>(IntegerTextValue(host.FieldText(pfCount)));
        output.Open();
        const std::uint64_t letters = std::uint64_t{count} * length;
        host.Progress({0, count, 0, letters});
        // Made once: a lambda handed to each record would become a new std::function each time.
        const std::function<void()> serviceEvents = [&host] { host.ServiceEvents(); };
        TComposition composition = *corrected;
        // A stop is looked for only between records, so the file ends with a whole record.
        while (written < count && !host.StopRequested()) {
            composition = ReadRecordComposition(host, composition);
            // The pool is built before the letters are drawn from the same source; swapping the
            // two would change the bytes for a given seed.
            const TPool pool = BuildPool(composition, host.RnaChecked(), source);
            const auto number = static_cast<std::uint16_t>(written + 1);
            WriteGeneratedRecord(output, number, pool, length, source, serviceEvents);
            written = number;
            host.Progress({written, count, std::uint64_t{written} * length, letters});
            host.ServiceEvents();
        }
        output.Close();
    }
    // A stop requested after the last record still counts as completed.
    return {written == count ? reCompleted : reStopped, written, count};
}

} // namespace

void RunAndClose(TRunHost& host, const std::function<TRunOutcome()>& work) {
    TRunOutcome outcome;
    try {
        outcome = work();
    } catch (...) {
        // The host is told before the exception goes on, and no closing message follows.
        host.RunEnded(reFailed);
        throw;
    }
    // A refused run gets this call too, although RunStarted was not called for it.
    host.RunEnded(outcome.End);
    CloseRun(host, outcome);
}

std::string StoppedMessage(std::uint32_t written, std::uint32_t asked) {
    return "Stopped: " + std::to_string(written) + " of " + std::to_string(asked) +
           (asked == 1 ? " sequence written." : " sequences written.");
}

void RunGeneration(TRunHost& host, TOutputFile& output, TRandomSource& source) {
    RunAndClose(host, [&] { return WriteGeneration(host, output, source); });
}
