/*
 * Builds run descriptions from letter sources, shapes and numbers, and answers what a run needs to
 * know of itself before it starts. A uniform run becomes a shaped one over a shape of equal
 * records, so both kinds take the same path afterwards. The questions about bytes and threads are
 * passed on to the run's layout, shape and letter source.
 */
#include "engine/run/run_description.h"

#include "engine/output/shape_layout.h"
#include "engine/run/chain_source.h"
#include "engine/run/pool_source.h"

std::shared_ptr<const TLetterSource> TRunDescription::DefaultLetters() {
    // Built on the first call and then shared by the descriptions that start from the default,
    // which copy only a pointer to a const object.
    static const std::shared_ptr<const TLetterSource> kEven = PoolLetters({25, 25, 25, 25}, false);
    return kEven;
}

std::shared_ptr<const TRecordShape> TRunDescription::NoRecords() {
    static const auto kNone = std::make_shared<const TRecordShape>(TRecordShape::Uniform(0, 0));
    return kNone;
}

bool operator==(const TRunDescription& one, const TRunDescription& other) {
    // The letters and the shape are compared by what they hold, not by pointer, so both pointers
    // must be set on both sides.
    return one.Letters->SameLetters(*other.Letters) && *one.Shape == *other.Shape &&
           one.FirstRecord == other.FirstRecord && one.Count == other.Count && one.Layout == other.Layout &&
           one.RecordStep == other.RecordStep && one.StreamOffset == other.StreamOffset &&
           one.Threads == other.Threads && one.DrawPath == other.DrawPath && one.WorkBytes == other.WorkBytes &&
           one.TurnWait == other.TurnWait;
}

std::shared_ptr<const TLetterSource> PoolLetters(const TComposition& composition, bool rna) {
    return std::make_shared<const TPoolSource>(composition, rna);
}

std::shared_ptr<const TLetterSource> MarkovLetters(std::shared_ptr<const TMarkovChain> chain, bool rna) {
    return std::make_shared<const TChainSource>(std::move(chain), rna);
}

std::shared_ptr<const TLetterSource> RecordMarkovLetters(std::vector<std::shared_ptr<const TMarkovChain>> recordChains,
                                                         bool rna) {
    return std::make_shared<const TChainSource>(std::move(recordChains), rna);
}

TRunDescription DescribeUniformRun(std::shared_ptr<const TLetterSource> letters, std::uint32_t length,
                                   std::uint32_t count, std::uint32_t first) {
    // The shape runs to the last record; a run of no records from record 1 holds none.
    const auto last = static_cast<std::uint32_t>(std::uint64_t{first} + count - 1);
    // With first 5 and count 3 the shape has 7 records, and the run writes 5 to 7 of them.
    return DescribeShapedRun(std::move(letters),
                             std::make_shared<const TRecordShape>(TRecordShape::Uniform(length, last)), first, count);
}

TRunDescription DescribeShapedRun(std::shared_ptr<const TLetterSource> letters,
                                  std::shared_ptr<const TRecordShape> shape, std::uint32_t first, std::uint32_t count) {
    TRunDescription run;
    run.Letters = std::move(letters);
    run.Shape = std::move(shape);
    run.FirstRecord = first;
    run.Count = count;
    return run;
}

// Works on its own copy, so one description can give both mates. For pair 3, mate 1 takes stream
// record (3 - 1) * 2 + 0 + 1 = 5 and mate 2 takes 6.
TRunDescription MateRun(TRunDescription run, int mate) {
    run.Layout.Suffix = mate == 1 ? "/1" : "/2";
    run.RecordStep = 2;
    run.StreamOffset = mate == 1 ? 0 : 1;
    return run;
}

TRecordStream StreamOf(const TRunDescription& run, std::uint32_t seed) {
    return {seed, run.Shape.get(), run.RecordStep, run.StreamOffset};
}

std::uint64_t RunBytes(const TRunDescription& run) {
    return ShapeRunSize(run.Layout, *run.Shape, run.FirstRecord, run.Count);
}

bool WritesNoRecords(const TRunDescription& run) {
    // An empty optional never equals 0, so a named shape gives false here even when its records
    // are all empty.
    return run.Shape->UniformLength() == 0u;
}

std::uint32_t DefaultThreads(const TRunDescription& run) {
    return run.Letters->DefaultThreads(RunBytes(run));
}
