// Times whole generation runs with a silent host against the cost of writing the same bytes
// (the desktop program's interactive run, then the command line's batch run with its layouts
// and slices, a header longer than a thread's work on 1 and 64 threads, and its four workloads
// on one thread and on two threads that draw and write in turn), and last the compressed
// workloads (BGZF): the literal coder and libdeflate's level 1 in whole processes, beside the
// plain run and quilem-cli piped into bgzip and pigz, and each coder alone in memory, and whole
// processes of quilem-cli against dd writing the same bytes:
// generation_bench [FOLDER [REPETITIONS [compressed|processes]]], where "compressed" runs the
// compressed workloads alone and "processes" the whole processes alone. The output files go to
// FOLDER (default: the current folder) and are removed at the end. Times are the medians of the
// repetitions (default 5); writes are those of one run; peak memory is the process's so far
// (ru_maxrss), so the first workload's is its own. Each workload runs on every draw path that
// the processor can run.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <libdeflate.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/silent_host.h"
#include "engine/draw/draw_path.h"
#include "engine/draw/markov_chain.h"
#include "engine/output/file_system.h"
#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "engine/run/batch_run.h"
#include "engine/run/generation_run.h"
#include "engine/run/run_host.h"
#include "engine/stage/bgzf_writer.h"
#include "engine/stage/literal_deflate.h"
#include "fields/errors.h"

namespace {

// The system's file calls, with the writes counted.
class TCountingFileSystem final : public TFileSystem {
public:
    int OpenForWriting(const std::string& name, int& handle) override {
        return SystemFileSystem().OpenForWriting(name, handle);
    }
    int Write(int handle, std::span<const std::string_view> pieces, std::size_t& written) override {
        ++Writes;
        return SystemFileSystem().Write(handle, pieces, written);
    }
    int Truncate(int handle, std::uint64_t size) override { return SystemFileSystem().Truncate(handle, size); }
    int Close(int handle) override { return SystemFileSystem().Close(handle); }

    std::uint64_t Writes = 0;
};

enum TRunKind { rkInteractive, rkBatch, rkBatchFasta, rkBatchLongPrefix, rkBatchFastq, rkBatchMates };

// About the longest prefix that one argument can carry (MAX_ARG_STRLEN is 131072): a header
// larger than a thread's share of the work.
constexpr std::size_t kLongPrefix = 131000;

struct TWorkload {
    std::uint32_t Count;
    std::uint32_t Length;
    std::array<const char*, 4> Percent;
    TRunKind Run = rkInteractive;
    std::uint32_t FirstRecord = 1;
    std::uint32_t Threads = 1;
    TDrawPath Path = FastestDrawPath();
    // With 1 or more, the letters follow a Markov chain of that order (kBenchChain).
    std::uint32_t Order = 0;
};

const std::vector<TWorkload> kFixedWorkloads{{
    {1, 100000000, {"25", "25", "25", "25"}},
    {1, 100000000, {"70", "10", "10", "10"}},
    {65000, 100, {"25", "25", "25", "25"}},
    {65000, 100, {"70", "10", "10", "10"}},
    {1000, 100000, {"25", "25", "25", "25"}},
    {1000, 100000, {"70", "10", "10", "10"}},
    // The command line: --fasta against the default layout, and late slices against runs of
    // the same size from record 1.
    {1, 100000000, {"25", "25", "25", "25"}, rkBatch},
    {1, 100000000, {"25", "25", "25", "25"}, rkBatchFasta},
    {1000, 100000, {"25", "25", "25", "25"}, rkBatch},
    {1000, 100000, {"25", "25", "25", "25"}, rkBatch, 60000},
    {65000, 100, {"25", "25", "25", "25"}, rkBatch},
    {65000, 100, {"25", "25", "25", "25"}, rkBatch, 60000},
    // A header longer than the work of one thread: as fast on 64 threads as on one.
    {1, 30000000, {"25", "25", "25", "25"}, rkBatchLongPrefix, 1, 1},
    {1, 30000000, {"25", "25", "25", "25"}, rkBatchLongPrefix, 1, 64},
    // A Markov background of order 2 against the pools, on one thread and on two.
    {1000, 100000, {"25", "25", "25", "25"}, rkBatch, 1, 1, FastestDrawPath(), 0},
    {1000, 100000, {"25", "25", "25", "25"}, rkBatch, 1, 1, FastestDrawPath(), 2},
    {1000, 100000, {"25", "25", "25", "25"}, rkBatch, 1, 2, FastestDrawPath(), 0},
    {1000, 100000, {"25", "25", "25", "25"}, rkBatch, 1, 2, FastestDrawPath(), 2},
    // FASTQ reads against the default layout, and the second mates of pairs, every other
    // record of the stream.
    {650000, 150, {"25", "25", "25", "25"}, rkBatch},
    {650000, 150, {"25", "25", "25", "25"}, rkBatchFastq},
    {650000, 150, {"25", "25", "25", "25"}, rkBatchMates},
}};

// A chain of order 2 whose rows all differ, as a file's would.
TMarkovChain BenchChain(std::uint32_t order) {
    std::vector<TChainRow> rows(ChainRows(order));
    for (std::uint32_t row = 0; row < rows.size(); ++row) {
        const std::uint64_t shift = std::uint64_t{row} * 7919 * 4096;
        rows[row] = {(kChainSteps >> 2) + shift, (kChainSteps >> 2) - shift, kChainSteps >> 2, kChainSteps >> 2};
    }
    return TMarkovChain::FromRows(order, rows);
}

// For one draw path: the fixed rows, then the command line's four workloads on 1 and 2
// threads.
std::vector<TWorkload> Workloads(TDrawPath path) {
    std::vector<TWorkload> workloads = kFixedWorkloads;
    const std::array<TWorkload, 4> commandLine{{
        {1, 100000000, {"25", "25", "25", "25"}, rkBatch},
        {1000, 100000, {"25", "25", "25", "25"}, rkBatch},
        {65000, 100, {"25", "25", "25", "25"}, rkBatch},
        {1, 100000000, {"25", "25", "25", "25"}, rkBatchFasta},
    }};
    for (const std::uint32_t threads : {1u, 2u})
        for (TWorkload work : commandLine) {
            work.Threads = threads;
            workloads.push_back(work);
        }
    for (TWorkload& work : workloads)
        work.Path = path;
    return workloads;
}

std::string RunName(const TWorkload& work) {
    switch (work.Run) {
    case rkInteractive:
        return "interactive";
    case rkBatch:
        if (work.Order != 0)
            return "batch --order " + std::to_string(work.Order);
        return work.FirstRecord == 1 ? "batch" : "batch from " + std::to_string(work.FirstRecord);
    case rkBatchFasta:
        return "batch --fasta";
    case rkBatchLongPrefix:
        return "batch --prefix 131000";
    case rkBatchFastq:
        return "batch --fastq";
    case rkBatchMates:
        return "batch --paired R2";
    }
    return "";
}

void Run(const TWorkload& work, TRunHost& host, TOutputFile& output, TRandomSource& source) {
    if (work.Run == rkInteractive) {
        RunGeneration(host, output, source);
        return;
    }
    // The workload's percents, which add up to 100: no correction to make.
    const TComposition composition = ReadRecordComposition(host);
    TRunDescription run = DescribeUniformRun(
        work.Order != 0 ? MarkovLetters(std::make_shared<const TMarkovChain>(BenchChain(work.Order)), false)
                        : PoolLetters(composition, false),
        work.Length, work.Count, work.FirstRecord);
    run.Threads = work.Threads;
    run.DrawPath = work.Path;
    if (work.Run == rkBatchFasta)
        run.Layout = FastaLayout();
    if (work.Run == rkBatchLongPrefix)
        run.Layout.Prefix.assign(kLongPrefix, 'r');
    if (work.Run == rkBatchFastq || work.Run == rkBatchMates)
        run.Layout = FastqLayout();
    if (work.Run == rkBatchMates) {
        run.Layout.Suffix = "/2";
        run.RecordStep = 2;
    }
    RunBatch(host, run, output, source);
}

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::uint64_t FileSize(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The floor: `bytes` written to a new file in 64 KiB writes from one buffer. Returns the
// seconds from creating the file to closing it; counts the writes.
double WriteFloor(const std::string& name, std::uint64_t bytes, std::uint64_t& writes) {
    static std::vector<char> buffer(64 * 1024, 'a');
    ::unlink(name.c_str());
    const TClock::time_point start = TClock::now();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
    writes = 0;
    for (std::uint64_t left = bytes; left > 0;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const ssize_t n = ::write(fd, buffer.data(), size);
        if (n <= 0) {
            std::perror(name.c_str());
            std::exit(1);
        }
        ++writes;
        left -= static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return Seconds(start);
}

} // namespace

// One workload on the active path: its medians, one line; returns the run's median.
double RunWorkload(const TWorkload& work, const std::string& runName, const std::string& floorName,
                   TRandomSource& source, int repetitions) {
    std::vector<double> runTimes, floorTimes;
    std::uint64_t runWrites = 0, floorWrites = 0, bytes = 0;
    for (int i = 0; i < repetitions; ++i) {
        TSilentHost host({work.Percent[0], work.Percent[1], work.Percent[2], work.Percent[3],
                          std::to_string(work.Length), std::to_string(work.Count)},
                         runName);
        TCountingFileSystem fileSystem;
        TOutputFile output(fileSystem);
        output.Bind(runName);
        ::unlink(runName.c_str());
        const TClock::time_point start = TClock::now();
        Run(work, host, output, source);
        runTimes.push_back(Seconds(start));
        runWrites = fileSystem.Writes;
        bytes = FileSize(runName);
        ::unlink(runName.c_str());
        floorTimes.push_back(WriteFloor(floorName, bytes, floorWrites));
        ::unlink(floorName.c_str());
    }
    const double run = Median(runTimes);
    const double floor = Median(floorTimes);
    const std::string letters = std::to_string(work.Count) + " x " + std::to_string(work.Length);
    const std::string percent =
        std::string(work.Percent[0]) + "/" + work.Percent[1] + "/" + work.Percent[2] + "/" + work.Percent[3];
    std::printf("%-7s %-16s %-12s %-18s %3u %9.4f %9.4f %6.2f %12.3e %9llu %9llu %9.1f\n",
                std::string(DrawPathName(work.Path)).c_str(), letters.c_str(), percent.c_str(), RunName(work).c_str(),
                work.Threads, run, floor, run / floor, static_cast<double>(work.Count) * work.Length / run,
                static_cast<unsigned long long>(runWrites), static_cast<unsigned long long>(floorWrites),
                static_cast<double>(PeakMemoryKiB()) / 1024);
    return run;
}

// The compressed workloads, on the active draw path.
struct TCompressedWorkload {
    std::uint32_t Count;
    std::uint32_t Length;
    bool Fasta;
};

const std::array<TCompressedWorkload, 3> kCompressedWorkloads{{
    {2, 100000000, true},
    {1000, 100000, false},
    {65000, 100, false},
}};

// The same bytes compressed in memory, in BGZF's blocks on `threads` threads, each taking every
// threads-th block: by libdeflate at `level`, or by the literal coder for
// TBgzfWriter::kLiteralCoder. The least that compression costs.
double CoderAlone(const std::string& bytes, int level, unsigned threads) {
    const TClock::time_point start = TClock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            libdeflate_compressor* const compressor =
                level == TBgzfWriter::kLiteralCoder ? nullptr : libdeflate_alloc_compressor(level);
            TLiteralDeflate literal;
            std::vector<char> out(65536);
            const std::size_t block = TBgzfWriter::kBlockData;
            for (std::size_t at = t * block; at < bytes.size(); at += threads * block) {
                const std::size_t size = std::min(block, bytes.size() - at);
                if (compressor != nullptr)
                    libdeflate_deflate_compress(compressor, bytes.data() + at, size, out.data(), out.size());
                else
                    literal.Block(std::string_view(bytes).substr(at, size), out.data());
                libdeflate_crc32(0, bytes.data() + at, size);
            }
            libdeflate_free_compressor(compressor);
        });
    for (std::thread& worker : workers)
        worker.join();
    return Seconds(start);
}

// A shell command's wall time, the shell's start included.
double CommandSeconds(const std::string& command) {
    const TClock::time_point start = TClock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "generation_bench: failed: %s\n", command.c_str());
    return Seconds(start);
}

void RunCompressed(const std::string& folder, int repetitions) {
    const std::string name = folder + "/generation_bench_run.fa.gz";
    const std::string plain = folder + "/generation_bench_plain.fa";
    const std::string peer = folder + "/generation_bench_peer.gz";
    std::printf("\ncompressed (BGZF), path %s, whole processes at -j 2 and the peers on 2 threads: the plain run, "
                "the literal coder (default), libdeflate level 1 (--level 1), quilem-cli -o - piped into bgzip -@ 2 -l "
                "1 and pigz -p 2 -1; then each coder alone in memory on 2 threads; sizes against the plain bytes\n",
                std::string(DrawPathName(ActiveDrawPath())).c_str());
    // The ratios are the medians of the ratios within each repetition.
    std::printf("%-16s %-6s %8s %8s %8s %8s %8s | %7s %7s %7s | %8s %8s | %6s %6s %6s\n", "letters", "layout",
                "plain s", "lit s", "lvl1 s", "bgzip s", "pigz s", "lit/pl", "bgz/lit", "l1/lit", "lit 2t", "lvl1 2t",
                "lit sz", "l1 sz", "bgz sz");
    for (const TCompressedWorkload& work : kCompressedWorkloads) {
        const std::string args = std::string(QUILEM_CLI_PATH) + " -q -s 7 -l " + std::to_string(work.Length) + " -n " +
                                 std::to_string(work.Count) + (work.Fasta ? " --fasta" : "") + " -j 2";
        std::vector<double> plains, literals, levels, bgzips, pigzs, literalAlone, levelAlone;
        std::uint64_t literalSize = 0, levelSize = 0, bgzipSize = 0;
        // Interleaved, so that a drift of the machine's speed touches every column alike.
        for (int i = 0; i < repetitions; ++i) {
            plains.push_back(CommandSeconds(args + " -o " + plain));
            literals.push_back(CommandSeconds(args + " -o " + name));
            literalSize = FileSize(name);
            levels.push_back(CommandSeconds(args + " --level 1 -o " + name));
            levelSize = FileSize(name);
            bgzips.push_back(CommandSeconds(args + " -o - | bgzip -@ 2 -l 1 > " + peer));
            bgzipSize = FileSize(peer);
            pigzs.push_back(CommandSeconds(args + " -o - | pigz -p 2 -1 > " + peer));
        }
        const std::uint64_t plainSize = FileSize(plain);
        {
            std::ifstream in(plain, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            for (int i = 0; i < repetitions; ++i) {
                literalAlone.push_back(CoderAlone(bytes, TBgzfWriter::kLiteralCoder, 2));
                levelAlone.push_back(CoderAlone(bytes, 1, 2));
            }
        }
        ::unlink(plain.c_str());
        ::unlink(name.c_str());
        ::unlink(peer.c_str());
        const auto paired = [repetitions](const std::vector<double>& over, const std::vector<double>& under) {
            std::vector<double> ratios;
            for (int i = 0; i < repetitions; ++i)
                ratios.push_back(over[static_cast<std::size_t>(i)] / under[static_cast<std::size_t>(i)]);
            return Median(ratios);
        };
        const auto share = [plainSize](std::uint64_t size) {
            return static_cast<double>(size) / static_cast<double>(plainSize);
        };
        const std::string letters = std::to_string(work.Count) + " x " + std::to_string(work.Length);
        std::printf("%-16s %-6s %8.4f %8.4f %8.4f %8.4f %8.4f | %7.2f %7.2f %7.2f | %8.4f %8.4f | %6.4f %6.4f %6.4f\n",
                    letters.c_str(), work.Fasta ? "fasta" : "plain", Median(plains), Median(literals), Median(levels),
                    Median(bgzips), Median(pigzs), paired(literals, plains), paired(bgzips, literals),
                    paired(levels, literals), Median(literalAlone), Median(levelAlone), share(literalSize),
                    share(levelSize), share(bgzipSize));
    }
}

// A program's wall time from its start to its end, with no shell between.
double ProcessSeconds(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const TClock::time_point start = TClock::now();
    pid_t child = 0;
    int status = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "generation_bench: failed: %s\n", args[0].c_str());
    return Seconds(start);
}

// Whole processes of quilem-cli with plain output, with its default threads and with one,
// against dd copying the same bytes in 64 KiB writes into the same folder: runs of the three in
// turn, so that a change in the machine's load touches all of them alike. The ratio is the
// median of the ratios of each turn. 1 x 1 is the start of a process and little else.
void RunProcesses(const std::string& folder, int repetitions) {
    const std::string reference = folder + "/generation_bench_reference.txt";
    const std::string out = folder + "/generation_bench_process.txt";
    const std::string copy = folder + "/generation_bench_copy.txt";
    std::printf("\nwhole processes, path %s: quilem-cli -s 7 -o FILE against dd bs=64k of the same bytes; medians of "
                "%d turns\n",
                std::string(DrawPathName(ActiveDrawPath())).c_str(), repetitions);
    std::printf("%-16s %9s %9s %9s %8s %8s\n", "letters", "cli s", "cli j1 s", "dd s", "x dd", "j1 x dd");
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 2> workloads{{{65000, 100}, {1, 1}}};
    for (const auto& [count, length] : workloads) {
        const std::vector<std::string> cli{QUILEM_CLI_PATH,      "-q", "-s", "7", "-l", std::to_string(length), "-n",
                                           std::to_string(count)};
        std::vector<std::string> made = cli;
        made.insert(made.end(), {"-o", reference});
        ProcessSeconds(made);
        std::vector<std::string> run = cli;
        run.insert(run.end(), {"-o", out});
        std::vector<std::string> single = run;
        single.insert(single.end(), {"-j", "1"});
        const std::vector<std::string> dd{"dd", "if=" + reference, "of=" + copy, "bs=64k", "status=none"};
        std::vector<double> runs, singles, dds, ratios, singleRatios;
        for (int i = 0; i < repetitions + 1; ++i) {
            const double r = ProcessSeconds(run);
            const double s = ProcessSeconds(single);
            const double d = ProcessSeconds(dd);
            if (i == 0)
                continue; // the first turn warms the caches
            runs.push_back(r);
            singles.push_back(s);
            dds.push_back(d);
            ratios.push_back(r / d);
            singleRatios.push_back(s / d);
        }
        const std::string letters = std::to_string(count) + " x " + std::to_string(length);
        std::printf("%-16s %9.4f %9.4f %9.4f %8.2f %8.2f\n", letters.c_str(), Median(runs), Median(singles),
                    Median(dds), Median(ratios), Median(singleRatios));
        for (const std::string& name : {reference, out, copy})
            ::unlink(name.c_str());
    }
}

void RunAll(const std::string& folder, int repetitions, const std::string& only) {
    if (only == "compressed") {
        RunCompressed(folder, repetitions);
        return;
    }
    if (only == "processes") {
        RunProcesses(folder, repetitions);
        return;
    }
    const std::string runName = folder + "/generation_bench_run.txt";
    const std::string floorName = folder + "/generation_bench_floor.txt";

    TRandomSource source;
    source.Seed(20240601);
    // Every path that this processor can run, the fastest (the one the programs take) first.
    std::printf("files in %s\n", folder.c_str());
    std::printf("%-7s %-16s %-12s %-18s %3s %9s %9s %6s %12s %9s %9s %9s\n", "path", "letters", "percent", "run", "j",
                "run s", "floor s", "ratio", "letters/s", "writes", "floor w", "peak MB");
    const auto& paths = AvailableDrawPaths();
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        UseDrawPath(*path);
        const std::vector<TWorkload> workloads = Workloads(*path);
        std::vector<double> medians(workloads.size());
        for (std::size_t row = 0; row < workloads.size(); ++row)
            medians[row] = RunWorkload(workloads[row], runName, floorName, source, repetitions);
        // The rows of the command line side by side.
        const std::string name(DrawPathName(*path));
        std::printf("%s: batch --fasta / batch, 1 x 100000000: %.2f\n", name.c_str(), medians[7] / medians[6]);
        std::printf("%s: batch from 60000 / batch from 1, 1000 x 100000: %.2f; 65000 x 100: %.2f\n", name.c_str(),
                    medians[9] / medians[8], medians[11] / medians[10]);
        std::printf("%s: batch --order 2 / batch, 1000 x 100000: %.2f on 1 thread, %.2f on 2\n", name.c_str(),
                    medians[15] / medians[14], medians[17] / medians[16]);
        std::printf("%s: batch --fastq / batch, 650000 x 150: %.2f; batch --paired R2 / batch --fastq: %.2f\n",
                    name.c_str(), medians[19] / medians[18], medians[20] / medians[19]);
    }
    UseDrawPath(FastestDrawPath());
    RunProcesses(folder, repetitions);
    RunCompressed(folder, repetitions);
}

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        RunAll(folder, repetitions, argc > 3 ? argv[3] : "");
    } catch (const EError& error) {
        std::fprintf(stderr, "generation_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
