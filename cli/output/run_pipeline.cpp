/*
 * Builds the chain that a run's bytes pass through and, after a failure, settles which whole
 * records the file keeps. The chain is put together from its end, the compressor first and the
 * tally in front of it, so letters are counted before they are compressed. With a report the
 * output file writes through the hashing file system, which hands back what a cut leaves so that
 * it can be tallied anew. KeepWholeRecords has to run before KeptText, which reads the result
 * stored in kept_ and removed_.
 */
#include "cli/output/run_pipeline.h"

#include "cli/output/fasta_index_files.h"
#include "cli/output/interrupt_cleanup.h"
#include "cli/output/io_error_text.h"
#include "cli/terminal/messages.h"
#include "engine/output/shape_layout.h"

namespace {

// The interrupt watch gets a bare pointer into these offsets, so the vector must stay unchanged
// and alive until the run ends; recordEnds_ holds it for that. Null means that the layout and
// length alone give the ends.
std::shared_ptr<const std::vector<std::uint64_t>> RecordEndsOf(const TRunDescription& run) {
    if (!run.Shape->Named())
        return nullptr;
    return std::make_shared<const std::vector<std::uint64_t>>(
        RecordEndOffsets(run.Layout, *run.Shape, run.FirstRecord, run.Count));
}

TRecordEnds EndsOf(const TRunDescription& run, const std::shared_ptr<const std::vector<std::uint64_t>>& recordEnds,
                   std::uint32_t length) {
    if (recordEnds)
        return TRecordEnds(run.FirstRecord, recordEnds);
    return TRecordEnds(run.Layout, run.FirstRecord, run.Count, length);
}

} // namespace

TRunPipeline::TRunPipeline(const TRunDescription& run, const TCliOptions& options, TCliFileSystem& fileSystem,
                           bool counted, std::string shownName)
    : run_(run), toStandardOutput_(fileSystem.NamesStandardOutput(options.Output)), outputName_(options.Output),
      shownName_(std::move(shownName)), recordEnds_(RecordEndsOf(run)), hashing_(fileSystem),
      output_(counted ? static_cast<TFileSystem&>(hashing_) : fileSystem),
      ends_(EndsOf(run, recordEnds_, options.Length)),
      keptBlocks_([this](std::string_view data) { tally_->Count(data); }) {
    const TOutputChoices& extras = options.Extras;
    if (extras.Index)
        index_.emplace(run.Layout, run.FirstRecord, run.Count, options.Length, extras.Bgzf,
                       run.Shape->Named() ? run.Shape : nullptr);
    if (extras.Bgzf) {
        TBgzfWriter::TBlockStart blockStart;
        if (index_)
            blockStart = [this](std::uint64_t compressed, std::uint64_t uncompressed) {
                index_->BlockStart(compressed, uncompressed);
            };
        bgzf_.emplace(extras.Level, extras.EndOfFileBlock, blockStart);
        stage_ = &*bgzf_;
    }
    // The letters are counted only for a report.
    if (counted) {
        tally_.emplace(run.Layout, options.Rna, options.Length, stage_);
        stage_ = &*tally_;
        // The tally asks by position from 0, the shape by record number: with a first record of 5,
        // position 2 asks for the name of record 7.
        if (run.Shape->Named())
            tally_->TakeOutNames([&shape = *run.Shape, first = run.FirstRecord](
                                     std::uint64_t at) { return shape.Name(static_cast<std::uint32_t>(first + at)); },
                                 run.Count);
    }

    if (extras.Bgzf)
        WatchCompressedOutput();
    else if (recordEnds_)
        WatchRecordEnds(recordEnds_->data(), run.Count);
    else
        WatchRecordSizes(run.Layout, options.Length, run.FirstRecord, run.Count);
    output_.Bind(options.Output);
    if (tally_)
        hashing_.AfterCutBack([this](std::string_view bytes) {
            // What is read back from a compressed file is BGZF blocks, so it goes through
            // keptBlocks_, which passes the data on to the tally.
            if (bgzf_)
                keptBlocks_.Take(bytes);
            else
                tally_->Count(bytes);
        });
}

void TRunPipeline::WriteNoRecords() {
    output_.Open();
    if (stage_ != nullptr)
        stage_->Finish(output_);
    output_.Close();
}

std::string TRunPipeline::Describe(const EError& error) const {
    if (const auto* io = dynamic_cast<const EInOutError*>(&error))
        return IoErrorLine(shownName_.empty() ? outputName_ : shownName_, io->IoErrorCode, io->SystemError);
    return WithFullStop(error.Message());
}

std::string TRunPipeline::ShownText() const {
    if (toStandardOutput_)
        return "standard output";
    return shownName_.empty() ? outputName_ : shownName_;
}

std::string TRunPipeline::KeepWholeRecords() {
    if (!output_.IsOpen() || toStandardOutput_ || Temporary())
        return {};
    // The cut below replays the kept bytes into the tally, so the old counts must be dropped first
    // or those letters would count twice.
    if (tally_)
        tally_->Recount();
    if (bgzf_) {
        kept_ = bgzf_->KeepWholeRecords(output_, ends_);
        if (!kept_)
            removed_ = output_.RemoveAndRelease() == 0;
        return {};
    }
    // The whole records still pending go to the file first.
    try {
        // A flush that fails is passed over, as the run has already failed; the cut goes by what
        // was handed over.
        output_.Flush();
    } catch (const EError&) {
    }
    const std::uint64_t inFile = output_.HandedOver();
    // If records end at 100, 200 and 300 and 250 bytes were handed over, End is 200 and the last
    // 50 bytes are cut off.
    const TWholeRecords whole = ends_.Within(inFile);
    try {
        // With a report the cut is made even where nothing is cut off, so that what the file
        // holds is read back and counted.
        if (whole.End < inFile || (tally_ && inFile != 0))
            output_.CutBack(whole.End);
        kept_ = whole;
    } catch (const EError& error) {
        kept_.reset();
        return Describe(error);
    }
    return {};
}

std::string TRunPipeline::KeptText() const {
    if (!kept_)
        return removed_ ? "; no whole record could be kept in it, and it is removed"
                        : "; no whole record could be kept in it";
    return WholeRecordsText(kept_->Count, run_.FirstRecord);
}

std::uint64_t TRunPipeline::RecordsHeld() const {
    if (kept_)
        return kept_->Count;
    // A file whose cut failed has no kept_ and so counts as holding 0 records.
    return toStandardOutput_ ? ends_.Within(hashing_.Bytes()).Count : 0;
}

bool TRunPipeline::TellsWhatIsKept() const {
    return !toStandardOutput_ && !Temporary();
}

void TRunPipeline::WriteIndex(TSideFile& fai, TSideFile* gzi) const {
    if (index_)
        WriteFastaIndex(*index_, fai, gzi);
}
