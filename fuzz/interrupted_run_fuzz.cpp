// A desktop run interrupted from inside its ServiceEvents calls, held against records built in
// memory one by one. At calls the input chooses, the host edits a percent field (a number, or a
// text that is not yet one), sets the RNA switch, binds the output file to a name (what Save
// does) or asks the run to stop (what Start does during a run). The model:
// - each record takes the composition and the RNA switch in force at its start, a field that is
//   not a number keeping the value it gave the record before;
// - a stop ends the run before the next record, with the records written so far, whole;
// - a bind before the file is opened only names the file the run writes; a bind while it is
//   open leaves that file holding the records whole at that moment, and the run then fails with
//   code 103 (its file is no longer open) at the end of the record it is in or of the next one.
// The draws of every record begun, the file's bytes, the last progress and the final message
// (or the failure) must all agree with the model.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/sequence_generator.h"
#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "engine/run/generation_run.h"
#include "engine/run/run_host.h"
#include "fields/errors.h"
#include "fuzz_input.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/record_support.h"

namespace {

enum TActionKind { akNumber, akNotNumber, akRna, akBind, akStop, akKinds };

// One interruption, done inside the host's `Call`th ServiceEvents call (the first is 1).
struct TAction {
    int Call = 0;
    TActionKind Kind = akNumber;
    std::size_t Field = 0;
    int Value = 0;
};

const char* const kNotNumbers[] = {"", "-", "7x", "$"};
const char* const kNames[] = {"out.fa", "saved.fa", "other.fa"};

// Everything the run can see, as it stands after a given ServiceEvents call.
struct TState {
    std::array<std::string, 4> Percents;
    bool Rna = false;
    bool Stop = false;
    std::string Name = kNames[0];
};

void Apply(const TAction& action, TState& state, TOutputFile* output) {
    switch (action.Kind) {
    case akNumber:
        state.Percents[action.Field] = std::to_string(action.Value);
        break;
    case akNotNumber:
        state.Percents[action.Field] = kNotNumbers[action.Value];
        break;
    case akRna:
        state.Rna = action.Value != 0;
        break;
    case akBind:
        state.Name = kNames[action.Value];
        if (output)
            output->Bind(state.Name);
        break;
    default:
        state.Stop = true;
        break;
    }
}

class TInterruptingHost : public TRunHost {
public:
    TInterruptingHost(TState state, const std::vector<TAction>& actions, TOutputFile& output)
        : state_(std::move(state)), actions_(actions), output_(output) {}

    std::string LengthText;
    std::string CountText;
    int Calls = 0;
    std::string LastMessage;
    TRunProgress LastProgress;

    std::string FieldText(TParamField field) override {
        if (field == pfLength)
            return LengthText;
        if (field == pfCount)
            return CountText;
        return state_.Percents[static_cast<std::size_t>(field)];
    }
    // The fields sum to 100 from the start, so the run never corrects them.
    void SetFieldText(TParamField, const std::string&) override { std::abort(); }
    bool RnaChecked() override { return state_.Rna; }
    std::string OutputFileName() override { return state_.Name; }
    void PlainMessage(const std::string& text) override { LastMessage = text; }
    void InformationBox(const std::string& text) override { LastMessage = text; }
    void SetStatus(const std::string&) override {}
    void ServiceEvents() override {
        ++Calls;
        for (const TAction& action : actions_)
            if (action.Call == Calls)
                Apply(action, state_, &output_);
    }
    void Progress(const TRunProgress& progress) override { LastProgress = progress; }
    bool StopRequested() override { return state_.Stop; }

private:
    TState state_;
    const std::vector<TAction>& actions_;
    TOutputFile& output_;
};

// The state after the `call`th ServiceEvents call.
TState StateAfter(TState state, const std::vector<TAction>& actions, int call) {
    for (int c = 1; c <= call; ++c)
        for (const TAction& action : actions)
            if (action.Call == c)
                Apply(action, state, nullptr);
    return state;
}

TComposition Composition(const TState& state, const TComposition& last) {
    std::array<std::uint8_t, 4> v{last.a, last.c, last.g, last.t};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string& text = state.Percents[i];
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
            v[i] = static_cast<std::uint8_t>(std::stoi(text));
    }
    return TComposition{v[0], v[1], v[2], v[3]};
}

void Expect(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint32_t seed = input.Word();
    // Up to three notifications a record, so that interruptions land inside records too.
    const std::uint32_t length = ((std::uint32_t{input.Byte()} << 8) | input.Byte()) % 3501;
    const std::uint32_t count = input.Byte() % 6;
    const std::size_t blocks = 1 + input.Byte() % 4; // small buffers hand over inside records
    TState initial;
    initial.Rna = (input.Byte() & 1) != 0;
    const int a = input.Byte() % 101;
    const int c = input.Byte() % (101 - a);
    const int g = input.Byte() % (101 - a - c);
    initial.Percents = {std::to_string(a), std::to_string(c), std::to_string(g), std::to_string(100 - a - c - g)};

    std::vector<TAction> actions;
    int call = 1;
    while (!input.AtEnd() && actions.size() < 16) {
        TAction action;
        call += input.Byte() % 4;
        action.Call = call;
        action.Kind = static_cast<TActionKind>(input.Byte() % akKinds);
        action.Field = static_cast<std::size_t>(input.Byte() % 4);
        const std::uint8_t value = input.Byte();
        switch (action.Kind) {
        case akNumber:
            action.Value = value + (action.Field & 1 ? 0 : 45); // numbers past 255 keep their low 8 bits
            break;
        case akNotNumber:
            action.Value = value % 4;
            break;
        case akBind:
            action.Value = value % 3;
            break;
        default:
            action.Value = value & 1;
            break;
        }
        actions.push_back(action);
    }

    // The run.
    TFakeFileSystem files;
    TOutputFile output(files, blocks);
    output.Bind(initial.Name);
    TInterruptingHost host(initial, actions, output);
    host.LengthText = std::to_string(length);
    host.CountText = std::to_string(count);
    TRandomSource source;
    source.Seed(seed);
    std::int32_t failure = 0;
    try {
        RunGeneration(host, output, source);
    } catch (const EInOutError& error) {
        failure = error.IoErrorCode;
    }

    // The model. Call 1 is the run's first, before the file is opened; record k starts after
    // call 1 + k * (perRecord), whose last call is the one after the record.
    const int perRecord = static_cast<int>(length / kNotifyEvery) + 1;
    const auto startCall = [&](std::uint32_t k) { return 1 + static_cast<int>(k) * perRecord; };
    const std::uint32_t records = length == 0 ? 0 : count;
    std::uint32_t written = 0;
    while (written < records && !StateAfter(initial, actions, startCall(written)).Stop)
        ++written;
    // The first bind while the file is open.
    int bindCall = 0;
    for (const TAction& action : actions)
        if (action.Kind == akBind && action.Call > 1 && action.Call <= startCall(written) &&
            (bindCall == 0 || action.Call < bindCall))
            bindCall = action.Call;
    std::uint32_t whole = written;
    std::uint32_t begun = written;
    if (bindCall != 0) {
        whole = static_cast<std::uint32_t>((bindCall - 1) / perRecord);
        begun = (bindCall - 1) % perRecord != 0 ? whole + 1 : whole;
        if (begun == whole && whole < records && !StateAfter(initial, actions, bindCall).Stop)
            ++begun;
    }

    TFakeFileSystem modelFiles;
    TOutputFile modelOutput(modelFiles);
    const std::string openedName = StateAfter(initial, actions, 1).Name;
    modelOutput.Bind(openedName);
    if (length != 0)
        modelOutput.Open();
    TRandomSource modelSource;
    modelSource.Seed(seed);
    TComposition composition = Composition(initial, {});
    for (std::uint32_t k = 0; k < begun; ++k) {
        const TState state = StateAfter(initial, actions, startCall(k));
        composition = Composition(state, composition);
        const TPool pool = BuildPool(composition, state.Rna, modelSource);
        const std::string sequence = BuildSequence(pool, length, modelSource, [] {});
        if (k < whole)
            WriteRecord(modelOutput, static_cast<std::uint16_t>(k + 1), sequence);
    }
    if (length != 0)
        modelOutput.Close();

    Expect(files.Files == modelFiles.Files);
    Expect(source.State() == modelSource.State());
    Expect(host.LastProgress.RecordsDone == whole && host.LastProgress.Records == (length == 0 ? 0 : records));
    if (bindCall != 0) {
        Expect(failure == 103);
    } else {
        Expect(failure == 0);
        Expect(host.LastMessage == (written == records ? std::string(kEndMessage) : StoppedMessage(written, records)));
    }
    return 0;
}
