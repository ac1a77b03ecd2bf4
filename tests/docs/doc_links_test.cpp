// The README and the pages of docs/ are read by newcomers first: a link or a picture that leads
// nowhere is a broken promise, and a moved file breaks one silently. These tests read the pages
// as they are in the repository.
#include <gtest/gtest.h>

#include "tests/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The line with its code spans blanked, so that `[a](b)` written as code is no link.
std::string WithoutCodeSpans(const std::string& line) {
    std::string out = line;
    bool inCode = false;
    for (char& c : out) {
        if (c == '`') {
            inCode = !inCode;
            c = ' ';
        } else if (inCode) {
            c = ' ';
        }
    }
    return out;
}

// The targets of the inline links and pictures `[text](target)` / `![alt](target)` and of the
// reference definitions `[name]: target` on one line.
std::vector<std::string> LinkTargets(const std::string& rawLine) {
    const std::string line = WithoutCodeSpans(rawLine);
    std::vector<std::string> targets;
    for (size_t close = line.find("]("); close != std::string::npos;
         close = line.find("](", close + 2)) {
        const size_t start = close + 2;
        const size_t end = line.find(')', start);
        if (end == std::string::npos) break;
        std::string target = line.substr(start, end - start);
        // A title after the path: [text](path "title").
        if (const size_t blank = target.find(' '); blank != std::string::npos) target.resize(blank);
        targets.push_back(target);
    }
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && first < 4 && line[first] == '[') {
        const size_t def = line.find("]:", first);
        if (def != std::string::npos) {
            std::string target = line.substr(def + 2);
            target.erase(0, target.find_first_not_of(' '));
            if (const size_t blank = target.find(' '); blank != std::string::npos)
                target.resize(blank);
            if (!target.empty()) targets.push_back(target);
        }
    }
    return targets;
}

bool IsOutsideLink(const std::string& target) {
    return target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 ||
           target.rfind("mailto:", 0) == 0;
}

// "page:line: target" for every link or picture of `page` that names no file or folder of
// the repository at `root` (anchors are not checked; a page's own anchor `#x` always passes).
std::vector<std::string> BrokenLinks(const fs::path& root, const fs::path& page) {
    std::vector<std::string> broken;
    const std::vector<std::string> lines = ReadLines(page);
    const fs::path canonicalRoot = fs::weakly_canonical(root);
    bool inFence = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, 3, "```") == 0) {
            inFence = !inFence;
            continue;
        }
        // Fenced and indented code shows commands, not links.
        if (inFence || line.rfind("    ", 0) == 0 || line.rfind("\t", 0) == 0) continue;
        for (std::string target : LinkTargets(line)) {
            if (target.size() >= 2 && target.front() == '<' && target.back() == '>')
                target = target.substr(1, target.size() - 2);
            if (IsOutsideLink(target) || target.rfind('#', 0) == 0) continue;
            if (const size_t anchor = target.find('#'); anchor != std::string::npos)
                target.resize(anchor);
            const std::string where =
                fs::relative(page, root).string() + ":" + std::to_string(i + 1) + ": ";
            if (target.empty() || target.front() == '/') {
                broken.push_back(where + "'" + target + "' is no path in the repository");
                continue;
            }
            const fs::path resolved = fs::weakly_canonical(page.parent_path() / target);
            const std::string rel = fs::relative(resolved, canonicalRoot).string();
            std::error_code ec;
            if (rel.rfind("..", 0) == 0 || !fs::exists(resolved, ec))
                broken.push_back(where + target);
        }
    }
    return broken;
}

// The README and every page under docs/.
std::vector<fs::path> DocumentationPages(const fs::path& root) {
    std::vector<fs::path> pages = {root / "README.md"};
    for (const auto& entry : fs::recursive_directory_iterator(root / "docs"))
        if (entry.is_regular_file() && entry.path().extension() == ".md")
            pages.push_back(entry.path());
    return pages;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items)
        out += item + "\n";
    return out;
}

class DocLinksFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TEST_TMPDIR");
        root_ = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                ("doc_links_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "docs");
        fs::create_directories(root_ / "pics");
        std::ofstream(root_ / "pics" / "town.png") << "png";
        std::ofstream(root_ / "docs" / "world.md") << "# World\n";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path file = root_ / name;
        std::ofstream(file) << text;
        return file;
    }

    fs::path root_;
};

}  // namespace

TEST(DocLinks, EveryLinkAndPictureOfTheReadmeAndTheDocsLeadsToAFile) {
    const fs::path root = TestSourceDir();
    std::vector<std::string> broken;
    const std::vector<fs::path> pages = DocumentationPages(root);
    ASSERT_GT(pages.size(), 1u) << "no page under docs/";
    for (const fs::path& page : pages) {
        const auto found = BrokenLinks(root, page);
        broken.insert(broken.end(), found.begin(), found.end());
    }
    EXPECT_TRUE(broken.empty()) << "links and pictures that lead nowhere:\n" << Listed(broken);
}

TEST(DocLinks, TheReadmeShowsTheTwoCommandsOnItsFirstScreen) {
    const std::vector<std::string> lines = ReadLines(fs::path(TestSourceDir()) / "README.md");
    ASSERT_FALSE(lines.empty());
    bool run = false, test = false;
    for (size_t i = 0; i < lines.size() && i < 40; ++i) {
        // A command is a line of code of its own, as a reader copies it.
        if (lines[i].rfind("    make run", 0) == 0) run = true;
        if (lines[i].rfind("    make test", 0) == 0) test = true;
    }
    EXPECT_TRUE(run) << "`make run` is not among the README's first 40 lines";
    EXPECT_TRUE(test) << "`make test` is not among the README's first 40 lines";
}

TEST(DocLinks, TheReadmeHasAControlsTableNamingTheMainKeys) {
    const std::vector<std::string> lines = ReadLines(fs::path(TestSourceDir()) / "README.md");
    size_t heading = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("## Controls", 0) == 0) heading = i;
    ASSERT_LT(heading, lines.size()) << "the README has no \"## Controls\" section";
    // The table is the run of `|` lines after the heading, its second line the separator.
    std::string table;
    std::vector<std::string> rows;
    for (size_t i = heading + 1; i < lines.size() && lines[i].rfind("## ", 0) != 0; ++i) {
        if (lines[i].rfind("|", 0) == 0) {
            rows.push_back(lines[i]);
            table += lines[i] + "\n";
        } else if (!rows.empty()) {
            break;
        }
    }
    ASSERT_GE(rows.size(), 3u) << "no table under the Controls heading";
    EXPECT_EQ(rows[1].rfind("|---", 0), 0u) << "the table's second row is no separator";
    for (const char* action : {"walk", "run", "use", "war mode", "macros", "speak", "quit"})
        EXPECT_NE(table.find(std::string("| ") + action), std::string::npos)
            << "the controls table has no row for " << action;
    for (const char* key : {"arrow keys", "Tab", "Enter", "Escape", "F3", "Alt+Shift+Q"})
        EXPECT_NE(table.find(key), std::string::npos) << "the controls table never names " << key;
}

// The checker itself, on a small tree: what must pass passes and each kind of dead end is named.
TEST_F(DocLinksFixture, NamesEachLinkThatLeadsNowhereAndPassesTheRest) {
    const fs::path readme =
        Write("README.md",
              "# Demo\n"
              "![The town](pics/town.png) and [the world](docs/world.md#the-town).\n"  // 2: good
              "[The web](https://example.org/x) and [this page](#demo).\n"             // 3: good
              "    ![code, not a picture](pics/none.png)\n"                            // 4: code
              "`[code](nowhere.md)` in a code span.\n"                                 // 5: code
              "```\n[fenced](nowhere.md)\n```\n"                                       // 6-8: code
              "![A lost picture](pics/gone.png)\n"                                     // 9: broken
              "[Out of the tree](../outside.md) [absolute](/etc/passwd)\n"  // 10: broken x2
              "[ref]: docs/missing.md\n"                                    // 11: broken
              "[empty]() [here](#demo)\n");                                 // 12: broken
    const std::vector<std::string> broken = BrokenLinks(root_, readme);
    const std::vector<std::string> expected = {
        "README.md:9: pics/gone.png", "README.md:10: ../outside.md",
        "README.md:10: '/etc/passwd' is no path in the repository", "README.md:11: docs/missing.md",
        "README.md:12: '' is no path in the repository"};
    EXPECT_EQ(broken, expected) << Listed(broken);
}

TEST_F(DocLinksFixture, APageUnderDocsResolvesItsLinksFromItsOwnFolder) {
    const fs::path page = Write("docs/guide.md",
                                "[World](world.md), [up](../pics/town.png), "
                                "[wrong folder](pics/town.png)\n");
    EXPECT_EQ(BrokenLinks(root_, page), std::vector<std::string>{"docs/guide.md:1: pics/town.png"});
}
