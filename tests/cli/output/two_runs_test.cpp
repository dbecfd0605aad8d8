// Two runs on one name: a run holds every name it writes (the output, the report, the second
// mates' file, the indexes) against other writers from its start until its side files are in place, and a
// run that finds one of them held is refused before it writes anything, leaving the other run's
// files as they are. Another run is stood for here by a lock that the test takes, the lock that
// quilem-cli takes; two real runs at once are tried many times over in two_runs_one_name_test.sh.

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/output/side_file.h"
#include "cli/output/stdout_file_system.h"
#include "engine/output/file_system.h"
#include "tests/support/arguments.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

// The lock of another writer on `name`, for as long as it lives.
class TOtherWriter {
public:
    explicit TOtherWriter(const std::string& name)
        : handle_(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        locked_ = handle_ >= 0 && ::fcntl(handle_, F_OFD_SETLK, &lock) == 0;
    }
    ~TOtherWriter() {
        if (handle_ >= 0)
            ::close(handle_);
    }
    TOtherWriter(const TOtherWriter&) = delete;
    TOtherWriter& operator=(const TOtherWriter&) = delete;
    bool Locked() const { return locked_; }

private:
    int handle_;
    bool locked_ = false;
};

// Whether a writer holds the lock of the file at `name`.
bool IsLocked(const std::string& name) {
    const int handle = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(handle, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(handle);
    return locked;
}

struct THeldCase {
    const char* Name;
    // What the other run wrote before: file names and bytes.
    std::map<std::string, std::string> Earlier;
    const char* Held; // the name that the other run holds
    std::vector<std::string> Args;
};

void PrintTo(const THeldCase& c, std::ostream* out) {
    *out << c.Name;
}

const std::map<std::string, std::string> kEarlierRun = {
    {"s.fa", ">1\nacgt\n"}, {"s.fa.fai", "1\t4\t3\t4\t5\n"}, {"r.json", "{}"}, {"b.fq", "@1/2\nacgt\n+\nIIII\n"}};

const THeldCase kHeldCases[] = {
    // The other run writes its index or its report beside s.fa: this one would empty s.fa under
    // them, or put its report in the place of theirs.
    {"output_of_another_run",
     kEarlierRun,
     "s.fa",
     {"-s", "2", "-l", "12", "-n", "5", "--fasta", "-o", "s.fa", "--index"}},
    {"report_of_another_run", kEarlierRun, "r.json", {"-s", "2", "-n", "5", "-o", "t.fa", "--report", "r.json"}},
    {"report_is_another_runs_output", kEarlierRun, "s.fa", {"-s", "2", "-n", "5", "-o", "t.fa", "--report", "s.fa"}},
    // The second mates' file is held as the output is, on either side.
    {"second_file_of_another_run", kEarlierRun, "b.fq", {"--fastq", "-n", "5", "-o", "a.fq", "--paired", "b.fq"}},
    {"output_is_another_runs_second_file", kEarlierRun, "b.fq", {"--fastq", "-n", "5", "-o", "b.fq"}},
    {"second_file_is_another_runs_output",
     kEarlierRun,
     "s.fa",
     {"--fastq", "-n", "5", "-o", "a.fq", "--paired", "s.fa"}},
    {"second_file_held_before_it_is_there", {}, "b.fq", {"--fastq", "-n", "5", "-o", "a.fq", "--paired", "b.fq"}},
    // The indexes too: the other run writes a file named as this run's index, which this run
    // would rename its own over at its end.
    {"index_is_another_runs_output", kEarlierRun, "s.fa.fai", {"-n", "5", "--fasta", "-o", "s.fa", "--index"}},
    {"gzi_is_another_runs_output", {}, "s.fa.gz.gzi", {"-n", "5", "--fasta", "-o", "s.fa.gz", "--index"}},
    {"second_files_index_is_another_runs_output",
     kEarlierRun,
     "b.fq.fai",
     {"--fastq", "-n", "5", "-o", "a.fq", "--paired", "b.fq", "--index"}},
    {"second_files_gzi_is_another_runs_output",
     {},
     "b.fq.gz.gzi",
     {"--fastq", "-n", "5", "-o", "a.fq.gz", "--paired", "b.fq.gz", "--index"}},
};

class HeldName : public testing::TestWithParam<THeldCase> {};

TEST_P(HeldName, RefusesTheSecondRunBeforeItWrites) {
    const THeldCase& c = GetParam();
    TTempFolder folder;
    for (const auto& [name, bytes] : c.Earlier)
        Shell(folder, "printf '" + bytes + "' > " + name);
    TOtherWriter other(folder / c.Held);
    ASSERT_TRUE(other.Locked());
    const TChildResult result = RunChild(CliPath(), With({"-q"}, c.Args), folder.Path());
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err, "quilem-cli: " + std::string(c.Held) + ": Locked by another writer (I/O error 32)\n");
    // The other run's files are as it left them, and this run left nothing of its own.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    for (const auto& [name, bytes] : c.Earlier)
        EXPECT_EQ(ReadFile(folder / name), bytes) << name;
    for (const std::string& name : names)
        EXPECT_TRUE(c.Earlier.contains(name) || name == c.Held) << name << " is left";
}

INSTANTIATE_TEST_SUITE_P(Table, HeldName, testing::ValuesIn(kHeldCases),
                         [](const testing::TestParamInfo<THeldCase>& info) { return std::string(info.param.Name); });

// The output's lock outlives the output's close, so that the run's index and report go in place
// under it, and goes with the run.
TEST(HeldName, OutputStaysLockedPastItsCloseUntilTheRunEnds) {
    TTempFolder folder;
    {
        TCliFileSystem files;
        int handle = -1;
        ASSERT_EQ(files.OpenForWriting(folder / "s.fa", handle), 0);
        ASSERT_EQ(files.Close(handle), 0);
        EXPECT_TRUE(IsLocked(folder / "s.fa"));
        // Opened again by the same run (a file emptied first, then written): its own lock never
        // refuses it.
        ASSERT_EQ(files.OpenForWriting(folder / "s.fa", handle), 0);
        ASSERT_EQ(files.Close(handle), 0);
        EXPECT_TRUE(IsLocked(folder / "s.fa"));
    }
    EXPECT_FALSE(IsLocked(folder / "s.fa"));
}

struct TPlaceCase {
    const char* Name;
    bool There;       // a file stood at the name before
    bool Emptied;     // the output opened: what stood there describes replaced bytes
    bool Committed;   // the run put its file there
    const char* Left; // what the name holds after the run, or null for nothing
};

void PrintTo(const TPlaceCase& c, std::ostream* out) {
    *out << c.Name;
}

const TPlaceCase kPlaceCases[] = {
    {"earlier_file_kept_when_the_output_never_opened", true, false, false, "earlier"},
    {"earlier_file_gone_when_the_run_fails", true, true, false, nullptr},
    {"earlier_file_replaced", true, true, true, "new"},
    {"made_to_hold_and_removed", false, false, false, nullptr},
    {"made_to_hold_and_replaced", false, true, true, "new"},
};

class HeldPlace : public testing::TestWithParam<TPlaceCase> {};

// A side file's held place: locked from HoldPlace on, and what stands there is the run's to remove
// only when the run made it or emptied it.
TEST_P(HeldPlace, LeavesTheRunsFileOrTheEarlierOne) {
    const TPlaceCase& c = GetParam();
    TTempFolder folder;
    const std::string name = folder / "b.fq";
    if (c.There)
        Shell(folder, "printf earlier > b.fq");
    {
        TSideFile side(SystemFileSystem(), name, 5);
        side.Create();
        ASSERT_TRUE(side.HoldPlace(9));
        EXPECT_TRUE(IsLocked(name));
        EXPECT_EQ(ReadFile(name), c.There ? "earlier" : "");
        int other = -1;
        EXPECT_EQ(SystemFileSystem().OpenToHold(name, other), EBUSY);
        if (c.Emptied) {
            side.EmptyHeldPlace();
            EXPECT_EQ(ReadFile(name), "");
        }
        if (c.Committed) {
            side.Write("new");
            side.Commit();
        }
    }
    if (c.Left == nullptr) {
        EXPECT_FALSE(std::filesystem::exists(name));
    } else {
        EXPECT_EQ(ReadFile(name), c.Left);
    }
    EXPECT_FALSE(IsLocked(name));
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Table, HeldPlace, testing::ValuesIn(kPlaceCases),
                         [](const testing::TestParamInfo<TPlaceCase>& info) { return std::string(info.param.Name); });

} // namespace
