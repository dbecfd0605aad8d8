// The SHA-256 and the count of the bytes that reach a file, on the fake file system: known
// digests, writes in any pieces, writes cut short, and a file cut back after a failure.

#include "cli/output/hashing_file_system.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/command_case.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/temp_folder.h"

namespace {

// The test vectors of the SHA-2 standard.
constexpr std::string_view kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr std::string_view kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr std::string_view kTwoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
constexpr std::string_view kTwoBlocksDigest = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
// 2^20 + 1 bytes "a", by sha256sum.
constexpr std::string_view kMebibytePlusOne = "4a3f0c0c213adea174f9a3d4c13177315b588bdb2e9c1012d3d0bf0453ca0f6a";

class HashingFileSystem : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Hashing.OpenForWriting("x", Handle), 0); }

    int Write(std::vector<std::string_view> pieces) {
        std::size_t written = 0;
        const int error = Hashing.Write(Handle, pieces, written);
        Written += written;
        return error;
    }

    TFakeFileSystem Files;
    THashingFileSystem Hashing{Files};
    int Handle = -1;
    std::size_t Written = 0;
};

struct TDigestCase {
    const char* Name;
    std::vector<std::string_view> Writes; // each a call of Write with one piece
    std::string_view Digest;
};

void PrintTo(const TDigestCase& c, std::ostream* out) {
    *out << c.Name;
}

const TDigestCase kDigestCases[] = {
    {"nothing_written", {}, kEmpty},
    {"empty_write", {""}, kEmpty},
    {"abc", {"abc"}, kAbc},
    {"abc_in_three_writes", {"a", "", "b", "c"}, kAbc},
    {"two_blocks", {kTwoBlocks}, kTwoBlocksDigest},
};

class HashingFileSystemDigest : public HashingFileSystem, public testing::WithParamInterface<TDigestCase> {};

TEST_P(HashingFileSystemDigest, OfTheBytesWritten) {
    std::string all;
    for (const std::string_view piece : GetParam().Writes) {
        ASSERT_EQ(Write({piece}), 0);
        all += piece;
    }
    EXPECT_EQ(Hashing.HexDigest(), GetParam().Digest);
    EXPECT_EQ(Hashing.Bytes(), all.size());
    EXPECT_EQ(Files.Files["x"], all);
}

INSTANTIATE_TEST_SUITE_P(Table, HashingFileSystemDigest, testing::ValuesIn(kDigestCases), TCaseName());

TEST(HashingFileSystemNoFile, HashOfNoBytes) {
    TFakeFileSystem files;
    const THashingFileSystem hashing(files);
    EXPECT_EQ(hashing.HexDigest(), kEmpty);
    EXPECT_EQ(hashing.Bytes(), 0u);
}

// Split at every offset, in one call of several pieces and in two calls.
TEST_F(HashingFileSystem, PiecesSplitAtEveryOffset) {
    for (std::size_t cut = 0; cut <= kTwoBlocks.size(); ++cut) {
        for (const bool oneCall : {true, false}) {
            TFakeFileSystem files;
            THashingFileSystem hashing(files);
            int handle = -1;
            ASSERT_EQ(hashing.OpenForWriting("x", handle), 0);
            const std::string_view head = kTwoBlocks.substr(0, cut);
            const std::string_view tail = kTwoBlocks.substr(cut);
            std::size_t written = 0;
            if (oneCall) {
                const std::string_view pieces[] = {head, tail};
                ASSERT_EQ(hashing.Write(handle, pieces, written), 0);
            } else {
                ASSERT_EQ(hashing.Write(handle, std::span(&head, 1), written), 0);
                ASSERT_EQ(hashing.Write(handle, std::span(&tail, 1), written), 0);
            }
            ASSERT_EQ(hashing.HexDigest(), kTwoBlocksDigest) << "cut at " << cut << (oneCall ? ", one call" : "");
            ASSERT_EQ(hashing.Bytes(), kTwoBlocks.size());
        }
    }
}

// A disk that fills takes part of a write: only the bytes that reached the file are hashed and
// counted, in whichever piece the write stopped.
TEST_F(HashingFileSystem, WriteCutShortHashesWhatReachedTheFile) {
    Files.FreeBytes = 3;
    EXPECT_EQ(Write({"ab", "cdef", "gh"}), ENOSPC);
    EXPECT_EQ(Written, 3u);
    EXPECT_EQ(Files.Files["x"], "abc");
    EXPECT_EQ(Hashing.HexDigest(), kAbc);
    EXPECT_EQ(Hashing.Bytes(), 3u);
}

// The digest is taken of a copy: more bytes can follow, and it can be asked again.
TEST_F(HashingFileSystem, DigestCanBeAskedAsBytesGoOn) {
    ASSERT_EQ(Write({"ab"}), 0);
    const std::string early = Hashing.HexDigest();
    EXPECT_EQ(Hashing.HexDigest(), early);
    ASSERT_EQ(Write({"c"}), 0);
    EXPECT_EQ(Hashing.HexDigest(), kAbc);
}

// A file opened anew starts a new hash.
TEST_F(HashingFileSystem, OpeningAnewStartsAgain) {
    ASSERT_EQ(Write({"earlier bytes"}), 0);
    ASSERT_EQ(Hashing.OpenForWriting("x", Handle), 0);
    ASSERT_EQ(Write({"abc"}), 0);
    EXPECT_EQ(Hashing.HexDigest(), kAbc);
    EXPECT_EQ(Hashing.Bytes(), 3u);
}

struct TCutCase {
    const char* Name;
    std::string_view Before; // written before the cut
    std::uint64_t Size;      // cut back to
    std::string_view After;  // written after it
    std::string_view Digest; // of Before's first Size bytes, then After
};

void PrintTo(const TCutCase& c, std::ostream* out) {
    *out << c.Name;
}

const TCutCase kCutCases[] = {
    {"to_nothing", "abcdef", 0, "", kEmpty},
    {"to_nothing_then_written", "xyz", 0, "abc", kAbc},
    {"inside", "abcdef", 3, "", kAbc},
    {"inside_then_written", "abxyz", 2, "c", kAbc},
    {"where_it_ends", "abc", 3, "", kAbc},
    {"all_but_the_last_byte", kTwoBlocks, kTwoBlocks.size() - 1, "q", kTwoBlocksDigest},
};

class HashingFileSystemCut : public HashingFileSystem, public testing::WithParamInterface<TCutCase> {};

// After a cut the hash is of the bytes that remain and those written after, and the kept bytes
// are told in order.
TEST_P(HashingFileSystemCut, HashesTheBytesThatRemain) {
    const TCutCase& c = GetParam();
    std::string kept;
    Hashing.AfterCutBack([&kept](std::string_view bytes) { kept += bytes; });
    ASSERT_EQ(Write({c.Before}), 0);
    ASSERT_EQ(Hashing.Truncate(Handle, c.Size), 0);
    ASSERT_EQ(Write({c.After}), 0);
    const std::string remain = std::string(c.Before.substr(0, c.Size)) + std::string(c.After);
    EXPECT_EQ(Files.Files["x"], remain);
    EXPECT_EQ(kept, remain);
    EXPECT_EQ(Hashing.Bytes(), remain.size());
    EXPECT_EQ(Hashing.HexDigest(), c.Digest);
}

INSTANTIATE_TEST_SUITE_P(Table, HashingFileSystemCut, testing::ValuesIn(kCutCases), TCaseName());

// A fake whose read back fails: after a cut, what the file holds is not known.
class TUnreadableFileSystem : public TFakeFileSystem {
public:
    int ReadBack(int, std::uint64_t, std::span<char>, std::size_t& read) override {
        read = 0;
        return EIO;
    }
};

TEST(HashingFileSystemUnknown, CutThatCannotBeReadBackHasNoHash) {
    TUnreadableFileSystem files;
    THashingFileSystem hashing(files);
    int handle = -1;
    ASSERT_EQ(hashing.OpenForWriting("x", handle), 0);
    const std::string_view bytes = "abcdef";
    std::size_t written = 0;
    ASSERT_EQ(hashing.Write(handle, std::span(&bytes, 1), written), 0);
    ASSERT_EQ(hashing.Truncate(handle, 3), 0);
    EXPECT_EQ(hashing.HexDigest(), "");
    EXPECT_EQ(hashing.Bytes(), 3u);
}

TEST_F(HashingFileSystem, RemovedFileHasNoHash) {
    ASSERT_EQ(Write({"abc"}), 0);
    ASSERT_EQ(Hashing.RemoveOpen(Handle, "x"), 0);
    EXPECT_EQ(Hashing.HexDigest(), "");
    EXPECT_EQ(Hashing.Bytes(), 0u);
}

// A cut of more than the read-back buffer (1 MiB) is read back in turns.
TEST_F(HashingFileSystem, CutPastOneReadBack) {
    const std::string bytes((std::size_t{1} << 20) + 2, 'a');
    ASSERT_EQ(Write({bytes}), 0);
    ASSERT_EQ(Hashing.Truncate(Handle, bytes.size() - 1), 0);
    EXPECT_EQ(Hashing.HexDigest(), kMebibytePlusOne);
    EXPECT_EQ(Hashing.Bytes(), bytes.size() - 1);
}

TEST(Sha256OfFile, KnownDigests) {
    TTempFolder folder;
    WriteFile(folder / "empty", "");
    WriteFile(folder / "abc", "abc");
    WriteFile(folder / "big", std::string((std::size_t{1} << 20) + 1, 'a'));
    EXPECT_EQ(Sha256OfFile(SystemFileSystem(), folder / "empty"), kEmpty);
    EXPECT_EQ(Sha256OfFile(SystemFileSystem(), folder / "abc"), kAbc);
    EXPECT_EQ(Sha256OfFile(SystemFileSystem(), folder / "big"), kMebibytePlusOne);
}

} // namespace
