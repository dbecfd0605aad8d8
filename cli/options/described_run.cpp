#include "cli/options/described_run.h"

#include <algorithm>

#include "cli/input/shuffle_input.h"
#include "engine/draw/draw_path.h"
#include "engine/run/work_plan.h"

TRunDescription DescribeRun(const TCliOptions& options, int mate) {
    const std::shared_ptr<const TLetterSource> letters =
        !options.RecordChains.empty() ? RecordMarkovLetters(options.RecordChains, options.Rna)
        : options.Chain               ? MarkovLetters(options.Chain, options.Rna)
                                      : PoolLetters(options.Composition, options.Rna);
    TRunDescription run = options.Shape
                              ? DescribeShapedRun(letters, options.Shape, options.FirstRecord, options.Records())
                              : DescribeUniformRun(letters, options.Length, options.Records(), options.FirstRecord);
    // A shuffle's records are FILE's, each one's shuffles in a row: -n and --first-record count
    // FILE's records.
    if (const auto& shuffle = options.Shuffle) {
        const std::uint32_t shuffles = shuffle->Shuffles;
        const std::uint32_t first = (options.FirstRecord - 1) * shuffles + 1;
        const std::uint32_t count = options.Records() * shuffles;
        run = DescribeShapedRun(
            ShuffleLetters(*shuffle, options.ShuffleShape, options.FirstRecord - 1, std::uint64_t{first} + count),
            options.ShuffleShape, first, count);
    }
    run.Layout = options.Layout;
    if (mate != 0)
        run = MateRun(std::move(run), mate);
    run.Threads = options.Threads != 0 ? options.Threads : DefaultThreads(run);
    // Written as they are, the bytes of pools keep two or three threads busy at most; a
    // shuffle, like a chain, keeps them all.
    if (options.Threads == 0 && !options.Chain && !options.Shuffle && !options.Extras.Bgzf)
        run.Threads = std::min(run.Threads, MostPlainOutputThreads(ActiveDrawPath()));
    return run;
}
