// Times whole processes of quilem-cli in pairs: each run that shapes its data (a Markov chain,
// compressed FASTQ, short compressed records) against the same run without it, and plain output
// at its default threads against -j 1 and against dd writing as many bytes.
// shaped_bench [FOLDER [REPETITIONS [GROUP [CLI]]]], GROUP one of chain, records, fastq,
// compressed, plain, perrecord or all (the default), CLI another quilem-cli to time, such as an earlier
// build's (default: the one built beside the bench). The runs of a row go in turn, REPETITIONS turns (default 7)
// after one that warms the caches; a row prints each run's median and the median of the ratios
// within each turn, so that a change of the machine's load touches both sides alike. Every
// output file is removed before its run starts, outside the time, so that each run writes a
// fresh file and none waits for an older one's pages to be freed. The processes run on the cores
// that the bench may use: `taskset -c 0,1 shaped_bench ...` for two.
//
// The files go to FOLDER (default: the current folder): a tmpfs such as /dev/shm shows what the
// processor costs; on a disk's file system, the writeback of earlier files weighs on both sides
// and pulls their ratio toward 1, which is why both are worth a look.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::uint64_t FileSize(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// One process: its arguments and the file it writes, removed before it starts.
struct TCommand {
    std::vector<std::string> Args;
    std::string Output;
};

// A program's wall time from its start to its end, with no shell between; its peak memory in
// `peakKiB`.
double ProcessSeconds(const TCommand& command, long& peakKiB) {
    ::unlink(command.Output.c_str());
    std::vector<char*> argv;
    for (const std::string& arg : command.Args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const double start = Now();
    pid_t child = 0;
    int status = 0;
    rusage usage{};
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "shaped_bench: failed: %s\n", command.Args[0].c_str());
        std::exit(1);
    }
    const double seconds = Now() - start;
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
    return seconds;
}

struct TRow {
    const char* Name;
    std::vector<TCommand> Runs; // the first is the one the others are held against
};

// Runs a row's commands in turn and prints the medians, the ratios to the first one and the
// sizes of their files.
void RunRow(const TRow& row, int repetitions) {
    const std::size_t runs = row.Runs.size();
    std::vector<std::vector<double>> times(runs), ratios(runs);
    std::vector<long> peaks(runs, 0);
    std::vector<std::uint64_t> sizes(runs, 0);
    for (int turn = 0; turn <= repetitions; ++turn) {
        std::vector<double> turnTimes(runs);
        for (std::size_t i = 0; i < runs; ++i) {
            turnTimes[i] = ProcessSeconds(row.Runs[i], peaks[i]);
            sizes[i] = FileSize(row.Runs[i].Output);
        }
        if (turn == 0)
            continue; // the first turn warms the caches
        for (std::size_t i = 0; i < runs; ++i) {
            times[i].push_back(turnTimes[i]);
            ratios[i].push_back(turnTimes[i] / turnTimes[0]);
        }
    }
    std::printf("%s\n", row.Name);
    for (std::size_t i = 0; i < runs; ++i) {
        std::string args;
        for (std::size_t a = 1; a < row.Runs[i].Args.size(); ++a)
            args += " " + row.Runs[i].Args[a];
        std::printf("  %8.4f s %6.2fx  size %6.4f  peak %6.1f MB  %s%s\n", Median(times[i]), Median(ratios[i]),
                    sizes[0] != 0 ? static_cast<double>(sizes[i]) / static_cast<double>(sizes[0]) : 0.0,
                    static_cast<double>(peaks[i]) / 1024, i == 0 ? "" : "  ", args.c_str());
        ::unlink(row.Runs[i].Output.c_str());
    }
    std::fflush(stdout);
}

// The quilem-cli that the rows time.
std::string& CliPath() {
    static std::string path = QUILEM_CLI_PATH;
    return path;
}

// quilem-cli with `args`, writing `output`.
TCommand Cli(std::vector<std::string> args, const std::string& output) {
    args.insert(args.begin(), {CliPath(), "-q", "-s", "7"});
    args.insert(args.end(), {"-o", output});
    return {args, output};
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::string group = argc > 3 ? argv[3] : "all";
    if (argc > 4)
        CliPath() = argv[4];
    const auto wanted = [&group](const char* name) { return group == "all" || group == name; };
    const std::string like = folder + "/shaped_bench_like.fa";
    const std::string out = folder + "/shaped_bench_out";
    const std::string other = folder + "/shaped_bench_other";
    // A genome of 6 Mb whose letters are not even, for --like to count.
    long unused = 0;
    ProcessSeconds(Cli({"-a", "30", "-c", "20", "-g", "20", "-t", "30", "-l", "6000000", "-n", "1", "--fasta"}, like),
                   unused);
    std::printf("shaped_bench: %s, files in %s, medians of %d turns; each run against the first of its row\n",
                CliPath().c_str(), folder.c_str(), repetitions);

    std::vector<TRow> rows;
    if (wanted("chain"))
        for (const char* threads : {"1", "2"}) {
            const std::vector<std::string> run{"--like", like, "-l", "100000000", "-n", "1", "--fasta", "-j", threads};
            TRow row{threads[0] == '1' ? "1 x 1e8 --fasta, -j 1: --like alone, --order 2, 5, 8"
                                       : "1 x 1e8 --fasta, -j 2: --like alone, --order 2, 5, 8",
                     {Cli(run, out + ".fa")}};
            for (const char* order : {"2", "5", "8"})
                row.Runs.push_back(Cli(Joined(run, {"--order", order}), other + ".fa"));
            rows.push_back(row);
        }
    if (wanted("records"))
        rows.push_back({"65,000 x 100, default threads: --like alone, --order 2",
                        {Cli({"--like", like, "-l", "100", "-n", "65000"}, out + ".txt"),
                         Cli({"--like", like, "--order", "2", "-l", "100", "-n", "65000"}, other + ".txt")}});
    if (wanted("fastq"))
        rows.push_back({"--fastq -l 150 -n 1000000, default threads: .fq, .fq.gz",
                        {Cli({"--fastq", "-l", "150", "-n", "1000000"}, out + ".fq"),
                         Cli({"--fastq", "-l", "150", "-n", "1000000"}, other + ".fq.gz")}});
    if (wanted("compressed"))
        rows.push_back(
            {"65,000 x 100, default threads: plain, .gz",
             {Cli({"-l", "100", "-n", "65000"}, out + ".txt"), Cli({"-l", "100", "-n", "65000"}, other + ".txt.gz")}});
    if (wanted("plain")) {
        // dd of as many bytes as 1 x 1e8 in the default layout writes (1,526 blocks of 64 KiB,
        // within 0.01 %), from /dev/zero, into a fresh file.
        const std::string copy = folder + "/shaped_bench_copy";
        rows.push_back({"1 x 1e8 into a fresh file: dd bs=64K of as many bytes, the default threads, -j 1",
                        {{{"dd", "if=/dev/zero", "of=" + copy, "bs=64K", "count=1526", "status=none"}, copy},
                         Cli({"-l", "100000000", "-n", "1"}, out + ".txt"),
                         Cli({"-l", "100000000", "-n", "1", "-j", "1"}, other + ".txt")}});
    }
    // A genome of 400 contigs of 5,000 to 104,750 letters (22 Mb), each drawn from a composition of
    // its own, for --per-record to count a chain in each: against the one chain of the whole file
    // over the same shape, both reading the file twice.
    const std::string contigs = folder + "/shaped_bench_contigs.fa";
    if (wanted("perrecord")) {
        const std::string sizes = folder + "/shaped_bench_contigs.txt";
        {
            std::ofstream lines(sizes);
            for (int i = 0; i < 400; ++i)
                lines << "ctg" << i << '\t' << 5000 + 250 * i << '\n';
        }
        ProcessSeconds(Cli({"--gc", "45", "--shape", sizes, "--fasta"}, contigs), unused);
        ::unlink(sizes.c_str());
        for (const char* order : {"2", "5"})
            rows.push_back({order[0] == '2' ? "400 contigs, 22 Mb, --order 2: one chain over --shape, --per-record"
                                            : "400 contigs, 22 Mb, --order 5: one chain over --shape, --per-record",
                            {Cli({"--like", contigs, "--order", order, "--shape", contigs}, out + ".fa"),
                             Cli({"--like", contigs, "--order", order, "--per-record"}, other + ".fa")}});
    }
    for (const TRow& row : rows)
        RunRow(row, repetitions);
    ::unlink(like.c_str());
    ::unlink(contigs.c_str());
    return 0;
}
