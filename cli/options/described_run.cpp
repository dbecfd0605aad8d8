#include "cli/options/described_run.h"

TRunDescription DescribeRun(const TCliOptions& options, int mate) {
    const std::shared_ptr<const TLetterSource> letters =
        options.Chain ? MarkovLetters(options.Chain, options.Rna) : PoolLetters(options.Composition, options.Rna);
    TRunDescription run = options.Shape
                              ? DescribeShapedRun(letters, options.Shape, options.FirstRecord, options.Count)
                              : DescribeUniformRun(letters, options.Length, options.Count, options.FirstRecord);
    run.Layout = options.Layout;
    if (mate != 0)
        run = MateRun(std::move(run), mate);
    run.Threads = options.Threads != 0 ? options.Threads : DefaultThreads(run);
    return run;
}
