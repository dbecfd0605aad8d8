#pragma once

// A batch run into a file of a temporary folder, with a recording host: the file's bytes and the
// state the run leaves its source in, for the suites that hold runs against one another.

#include <cstdint>
#include <string>

#include "engine/run/batch_run.h"
#include "tests/support/record_support.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

struct TFileRun {
    std::string Bytes;
    std::uint32_t EndState = 0;
};

// Runs `run` from `seed` (the state at the start of the stream's record 1), through `stage`
// when there is one.
inline TFileRun RunIntoFile(const TRunDescription& run, std::uint32_t seed, TByteStage* stage = nullptr) {
    TTempFolder folder;
    TRecordingHost host;
    host.FileName = folder / "out.txt";
    TOutputFile output;
    output.Bind(host.FileName);
    TRandomSource source;
    source.Seed(seed);
    RunBatch(host, run, output, source, stage);
    return {ReadFile(folder / "out.txt"), source.State()};
}
