/*
 * Checks three functions on file names: one gives a name the .txt extension, one takes the part
 * after the last separator, and one tells whether a name leads to an existing entry that is not a
 * folder. Each has a table of cases, a parameterized fixture and one test body that compares the
 * result for a row with the row's expected value. The first two tables hold only text; the third
 * needs real files, so its fixture builds a folder for each case and stays in it until the case
 * ends.
 */
#include "shell/output_name.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

struct TNameCase {
    // Becomes the end of the test's name, so GoogleTest requires it to be unique in its table and
    // made of letters, digits and underscores.
    const char* Name;
    std::string fileName;
    std::string expected;
};

// Without this generator a test's name would end in the row's index, which shifts when rows are
// inserted.
std::string CaseName(const testing::TestParamInfo<TNameCase>& info) {
    return info.param.Name;
}

class WithTextExtensionTest : public testing::TestWithParam<TNameCase> {};

TEST_P(WithTextExtensionTest, GivesTheOutputName) {
    EXPECT_EQ(WithTextExtension(GetParam().fileName), GetParam().expected);
}

// Only a dot after the last "/" starts an extension, and the last such dot counts. So
// "/data/a.b:c" loses ".b:c" and gives "/data/a.txt", while the dot in "/run.1/seq" is left alone
// and .txt is added.
const TNameCase kExtensionCases[] = {
    {"no_extension_gets_txt", "/data/seq", "/data/seq.txt"},
    {"other_extension_is_replaced", "/data/seq.fa", "/data/seq.txt"},
    {"upper_case_txt_becomes_lower_case", "/data/seq.TXT", "/data/seq.txt"},
    {"txt_stays_as_it_is", "/data/seq.txt", "/data/seq.txt"},
    {"trailing_dot_is_an_empty_extension", "/data/seq.", "/data/seq.txt"},
    {"only_the_last_extension_is_replaced", "/data/seq.fasta.gz", "/data/seq.fasta.txt"},
    {"dot_in_a_folder_name_does_not_count", "/run.1/seq", "/run.1/seq.txt"},
    {"empty_name_is_all_extension", "", ".txt"},
    {"leading_dot_name_is_all_extension", "/home/u/.profile", "/home/u/.txt"},
    {"relative_name_without_extension", "seq", "seq.txt"},
    {"relative_name_with_extension", "seq.fa", "seq.txt"},
    {"name_ending_in_separator_has_no_extension", "/data/", "/data/.txt"},
    {"colon_is_an_ordinary_character", "/data/a.b:c", "/data/a.txt"},
    {"backslash_is_an_ordinary_character", "/data/run.1\\seq", "/data/run.txt"},
    {"multi_byte_characters_are_kept_whole", "/d\xC3\xA9p\xC3\xB4t/s\xC3\xA9q.fa",
     "/d\xC3\xA9p\xC3\xB4t/s\xC3\xA9q.txt"},
};
INSTANTIATE_TEST_SUITE_P(OutputName, WithTextExtensionTest, testing::ValuesIn(kExtensionCases), CaseName);

class LastPathComponentTest : public testing::TestWithParam<TNameCase> {};

TEST_P(LastPathComponentTest, GivesThePartAfterTheLastSeparator) {
    EXPECT_EQ(LastPathComponent(GetParam().fileName), GetParam().expected);
}

const TNameCase kComponentCases[] = {
    {"full_path", "/data/seq.txt", "seq.txt"},
    {"bare_name_is_whole", "seq.txt", "seq.txt"},
    {"fallback_name", ".txt", ".txt"},
    {"name_ending_in_separator_has_empty_component", "/data/", ""},
    {"colon_does_not_separate", "/data/a:b.txt", "a:b.txt"},
    {"backslash_does_not_separate", "/data/a\\b.txt", "a\\b.txt"},
    {"empty_name", "", ""},
};
INSTANTIATE_TEST_SUITE_P(OutputName, LastPathComponentTest, testing::ValuesIn(kComponentCases), CaseName);

struct TExistenceCase {
    const char* Name;
    // Taken inside the case's folder when it begins with "/", else relative to the current folder.
    std::string fileName;
    bool exists;
};

std::string ExistenceCaseName(const testing::TestParamInfo<TExistenceCase>& info) {
    return info.param.Name;
}

// Each case runs in a fresh folder that is the current folder, holding the entries below.
class IsExistingFileTest : public testing::TestWithParam<TExistenceCase> {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // Must be read before the switch below, as TearDown returns to it.
        oldFolder_ = fs::current_path();
        const fs::path& folder = folder_.Path();
        fs::create_directories(folder / "sub");
        fs::current_path(folder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a case looks at it.
        std::ofstream("seq.txt") << "x";
        std::ofstream(".txt") << "";
        fs::create_directory("folder.txt");
        std::ofstream("sub/inner.txt") << "x";
        fs::create_symlink(folder / "seq.txt", "link_to_file.txt");
        fs::create_symlink(folder / "sub", "link_to_folder.txt");
        // The target is never created: the link itself exists, but following it finds nothing.
        fs::create_symlink(folder / "missing.txt", "dangling.txt");
    }
    // Runs before folder_ is destroyed, so the process has left the folder by then.
    void TearDown() override { std::filesystem::current_path(oldFolder_); }

private:
    std::filesystem::path oldFolder_;
    TTempFolder folder_;
};

TEST_P(IsExistingFileTest, CountsEntriesThatAreNotFolders) {
    const std::string name = GetParam().fileName;
    // "/seq.txt" becomes the case folder's path plus "/seq.txt"; the empty name does not begin
    // with "/" and is passed on empty.
    const std::string absolute = name.starts_with("/") ? (std::filesystem::current_path().string() + name) : name;
    EXPECT_EQ(IsExistingFile(absolute), GetParam().exists);
}

const TExistenceCase kExistenceCases[] = {
    {"file_by_full_path", "/seq.txt", true},
    {"file_by_relative_name", "seq.txt", true},
    {"empty_file_named_only_by_extension", ".txt", true},
    {"file_in_a_subfolder_by_relative_name", "sub/inner.txt", true},
    {"folder_does_not_count", "/folder.txt", false},
    {"folder_by_relative_name_does_not_count", "folder.txt", false},
    {"missing_file", "/other.txt", false},
    {"file_under_a_missing_folder", "/nowhere/seq.txt", false},
    {"link_to_a_file_counts", "link_to_file.txt", true},
    {"link_to_a_folder_does_not_count", "link_to_folder.txt", false},
    {"dangling_link_does_not_count", "dangling.txt", false},
    {"empty_name", "", false},
};
INSTANTIATE_TEST_SUITE_P(OutputName, IsExistingFileTest, testing::ValuesIn(kExistenceCases), ExistenceCaseName);

} // namespace
