#pragma once

// A stage that the bytes of a batch run pass through on their way to the output file, for
// work that should be spread over the run's threads (compression, counting) and yet give the
// same bytes for every number of threads. The run is cut into parts; each part is prepared on
// the thread that laid it out, while other threads lay out or prepare theirs, and then passed
// on in the order of the run, one part at a time. What a stage writes may depend only on the
// bytes and their offsets in the run, never on where the parts were cut.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/output/output_file.h"

class TByteStage {
public:
    // What one thread keeps from Prepare to Pass.
    class TWork {
    public:
        virtual ~TWork() = default;
    };

    virtual ~TByteStage() = default;

    // One for every thread of the run.
    virtual std::unique_ptr<TWork> NewWork() = 0;
    // Called on several threads at once, each with its own work: `bytes` is a part of the run's
    // bytes that starts at `offset`. The bytes stay where they are until the part is passed.
    virtual void Prepare(TWork& work, std::uint64_t offset, std::string_view bytes) = 0;
    // Called one part at a time, in the order of the run, for the part last prepared in `work`.
    virtual void Pass(TWork& work, TOutputFile& output) = 0;
    // Called once after the last part of a run that wrote every part.
    virtual void Finish(TOutputFile& output) = 0;
};
