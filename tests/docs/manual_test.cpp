// The user's manual as the build renders it and as an install places it: a complete page with
// every picture it shows beside it, and the command line's options as quilem-cli prints them.

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> PicturesOf(const std::string& html) {
    static const std::regex picture(R"re(<img src="([^"]*)")re");
    std::vector<std::string> sources;
    for (auto match = std::sregex_iterator(html.begin(), html.end(), picture); match != std::sregex_iterator(); ++match)
        sources.push_back((*match)[1]);
    return sources;
}

// The page is whole, and each picture it shows is a file in the page's own folder, so the page
// can be copied or installed anywhere together with them.
void ExpectCompletePageWithItsPictures(const fs::path& page) {
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    const std::string html = ReadFile(page);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>")) << page;
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << page;
    EXPECT_NE(html.find("<title>"), std::string::npos) << page;
    EXPECT_TRUE(html.ends_with("</html>\n")) << page;
    const std::vector<std::string> pictures = PicturesOf(html);
    EXPECT_FALSE(pictures.empty()) << page;
    for (const std::string& source : pictures) {
        EXPECT_FALSE(source.empty() || source.find_first_of(":/") != std::string::npos)
            << source << " is not a file in the page's folder";
        EXPECT_TRUE(fs::is_regular_file(page.parent_path() / source)) << source << " is missing beside " << page;
    }
}

TEST(ManualTest, BuiltPageHasEveryPictureBesideIt) {
    ExpectCompletePageWithItsPictures(QUILEM_MANUAL_BUILD_PATH);
}

TEST(ManualTest, InstallPutsThePageAndItsPicturesInTheDocumentationFolder) {
    TTempFolder prefix;
    const TChildResult install =
        RunChild(QUILEM_CMAKE, {"--install", QUILEM_BUILD_FOLDER, "--prefix", prefix.Path().string()}, prefix.Path());
    ASSERT_TRUE(install.Exited && install.ExitStatus == 0) << install.Out << install.Err;
    ExpectCompletePageWithItsPictures(prefix.Path() / "share/doc/quilem/manual.html");
    // The workflow that the manual names, ready to run from there.
    for (const char* file : {"Snakefile", "config.yaml", "profiles/slurm/config.yaml"})
        EXPECT_TRUE(fs::is_regular_file(prefix.Path() / "share/quilem/workflow" / file)) << file;
}

// What --prefix refuses is said in one wording: the error's, word for word in the help, the
// manual page, the manual and the README.
TEST(ManualTest, PrefixRuleHasOneWording) {
    TTempFolder folder;
    const TChildResult refused = RunChild(CliPath(), {"--prefix", "a b", "-o", "x.txt"}, folder.Path());
    const std::string lead = "quilem-cli: --prefix: 'a b' holds ";
    ASSERT_TRUE(refused.Err.starts_with(lead)) << refused.Err;
    const std::string wording = refused.Err.substr(lead.size(), refused.Err.find('\n') - lead.size());
    const auto words = [](const std::string& text) { return std::regex_replace(text, std::regex(R"([\s\\]+)"), " "); };
    const TChildResult help = RunChild(CliPath(), {"--help"}, folder.Path());
    EXPECT_NE(words(help.Out).find("TEXT may not hold " + wording), std::string::npos) << wording;
    for (const char* document : {QUILEM_MAN_PAGE, QUILEM_MANUAL_SOURCE, QUILEM_README})
        EXPECT_NE(words(ReadFile(document)).find(wording), std::string::npos) << document;
}

// The manual shows the options as one block of --help's own words; when an option comes or
// changes, this says what the block must read.
TEST(ManualTest, OptionsAreWhatTheCommandLinePrints) {
    TTempFolder folder;
    const TChildResult help = RunChild(CliPath(), {"--help"}, folder.Path());
    ASSERT_TRUE(help.Exited && help.ExitStatus == 0) << help.Err;
    const std::string manual = ReadFile(QUILEM_MANUAL_SOURCE);
    EXPECT_NE(manual.find("```text\n" + help.Out + "```\n"), std::string::npos)
        << "docs/manual.md, section \"Options\": the block between ```text and ``` should read\n"
        << help.Out;
}

} // namespace
