#pragma once

// The byte stages of one run of quilem-cli, assembled from its output choices: what the run's
// bytes pass through on their way to the file (the BGZF writer and the index of its blocks, the
// letter tally of a report), the hash of what reaches the file, the watch of an interrupt, and
// after a failure the cut-back of the file to the records that reached it whole. The app makes
// one for each run and asks it; the run itself sees only its byte stage and its output file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/options/cli_options.h"
#include "cli/output/hashing_file_system.h"
#include "cli/output/stdout_file_system.h"
#include "engine/output/byte_stage.h"
#include "engine/output/output_file.h"
#include "engine/output/record_ends.h"
#include "engine/run/run_description.h"
#include "engine/stage/bgzf_blocks.h"
#include "engine/stage/bgzf_writer.h"
#include "engine/stage/fasta_index.h"
#include "engine/stage/letter_tally.h"
#include "fields/errors.h"

class TSideFile;

class TRunPipeline {
public:
    // The stages that `options` ask for the records of `run`, into `options.Output` through
    // `fileSystem`; `counted`: a report is written, so the letters are tallied, also of what a
    // cut file keeps. `shownName`: the name that the errors give the file, when it is written
    // under a temporary one that a failure removes (the second mates'); empty: its own.
    TRunPipeline(const TRunDescription& run, const TCliOptions& options, TCliFileSystem& fileSystem, bool counted,
                 std::string shownName = {});
    TRunPipeline(const TRunPipeline&) = delete;
    TRunPipeline& operator=(const TRunPipeline&) = delete;

    TOutputFile& Output() { return output_; }
    // What the run's bytes pass through on their way to the file; none: straight to it.
    TByteStage* Stage() const { return stage_; }

    // Creates or empties the file for a run that writes no record, so that a pipeline never
    // reads what an earlier run left; a compressed file of no records is still a BGZF file: the
    // end-of-file block alone, as bgzip writes for no input.
    void WriteNoRecords();

    // The line of an error of the run: an output file's failure names the file and says why in
    // words, beside its code.
    std::string Describe(const EError& error) const;
    // The output as the errors name it: its name, or "standard output".
    std::string ShownText() const;

    // After a failure: leaves the file holding the records that reached it whole, and no more,
    // as a record cut short would pass for a whole shorter one; a compressed file is left a
    // whole BGZF file of them, or removed when it cannot be. The standard output cannot be cut
    // back, nor is a temporary file that the failure removes. The line of a cut that failed;
    // empty when none did.
    std::string KeepWholeRecords();
    // The words that end a failed run's error line, after KeepWholeRecords: what the file holds.
    std::string KeptText() const;
    // The whole records that the file holds, after KeepWholeRecords.
    std::uint64_t RecordsHeld() const;
    // Whether the failure's words say what the file holds: it was opened, and is neither the
    // standard output nor a temporary file.
    bool TellsWhatIsKept() const;
    bool Temporary() const { return !shownName_.empty(); }

    // Writes the index of a completed run of records into `fai` and, for BGZF, `gzi`; nothing
    // when the options ask for none.
    void WriteIndex(TSideFile& fai, TSideFile* gzi) const;
    bool Indexes() const { return index_.has_value(); }

    // What the report takes of the file: its bytes, their hash, and with a report the letters
    // and the uncompressed bytes of its records.
    const THashingFileSystem& Hashing() const { return hashing_; }
    const std::optional<TLetterTally>& Tally() const { return tally_; }

private:
    const TRunDescription& run_;
    const bool toStandardOutput_;
    const std::string outputName_;
    const std::string shownName_;
    // Where a named shape's records end, for a run that fails or is interrupted.
    std::shared_ptr<const std::vector<std::uint64_t>> recordEnds_;
    std::optional<TFastaIndex> index_;
    std::optional<TBgzfWriter> bgzf_;
    std::optional<TLetterTally> tally_;
    TByteStage* stage_ = nullptr;
    THashingFileSystem hashing_;
    TOutputFile output_;
    const TRecordEnds ends_;
    // With a report, what the file holds after a cut is counted again as it is read back.
    TBgzfBlocks keptBlocks_;
    std::optional<TWholeRecords> kept_;
    bool removed_ = false;
};
