/*
 * Tests the building of a directory apart from its final place, and the creation of files that
 * must not exist yet. StagedDirectory::begin gives a staging path to fill, and commit moves the
 * result to its target; destruction without commit discards it. The write, finish and commit calls
 * return a value that tests false on success, so the assertions on them read ASSERT_FALSE.
 */
#include "platform/StagedDirectory.hpp"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/NewFile.hpp"
#include "tests/platform/TempDirectory.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::TempDirectory;

// Hidden names are included, so a staging directory left behind would show up in the listing.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// A failed ASSERT leaves this helper only, not the calling test, which goes on with the failure
// recorded.
void writeNew(const std::string& path, const std::string& bytes) {
    auto file = NewFile::create(path);
    ASSERT_TRUE(std::holds_alternative<NewFile>(file));
    ASSERT_FALSE(std::get<NewFile>(file).write(bytes));
    ASSERT_FALSE(std::get<NewFile>(file).finish());
}

// Into an absent place, over a previous version, and never over what is no
// directory; a build given up leaves nothing.
TEST(StagedDirectory, PutsTheDirectoryInPlaceWholeOrNotAtAll) {
    TempDirectory dir;
    {
        auto staged = StagedDirectory::begin("run");
        ASSERT_TRUE(std::holds_alternative<StagedDirectory>(staged));
        // The file goes below the staging path; nothing is written to "run" itself.
        writeNew(std::get<StagedDirectory>(staged).path() + "/A", "first\n");
        EXPECT_FALSE(fs::exists("run")) << "in place before its commit";
        ASSERT_FALSE(std::get<StagedDirectory>(staged).commit());
    }
    EXPECT_EQ(TempDirectory::read("run/A"), "first\n");
    {
        auto staged = StagedDirectory::begin("run");
        ASSERT_TRUE(std::holds_alternative<StagedDirectory>(staged));
        writeNew(std::get<StagedDirectory>(staged).path() + "/B", "second\n");
        ASSERT_FALSE(std::get<StagedDirectory>(staged).commit());
    }
    // A from the first build must be gone: a commit replaces the old directory and does not merge
    // into it.
    EXPECT_EQ(entries("run"), std::set<std::string>{"B"})
        << "the previous version is not replaced whole";
    {
        auto staged = StagedDirectory::begin("run");
        ASSERT_TRUE(std::holds_alternative<StagedDirectory>(staged));
        writeNew(std::get<StagedDirectory>(staged).path() + "/C", "given up\n");
    }
    // Besides the build just given up, this shows that the two commits left neither a staging
    // directory nor the previous version behind.
    EXPECT_EQ(entries("."), std::set<std::string>{"run"});
    EXPECT_EQ(entries("run"), std::set<std::string>{"B"});

    TempDirectory::write("plain", "a file\n");
    // Beginning over a plain file succeeds; the refusal comes at commit, which leaves that file
    // untouched.
    auto staged = StagedDirectory::begin("plain");
    ASSERT_TRUE(std::holds_alternative<StagedDirectory>(staged));
    EXPECT_EQ(std::get<StagedDirectory>(staged).commit(),
              std::optional<std::string>("plain: exists and is not a directory"));
    EXPECT_EQ(TempDirectory::read("plain"), "a file\n");
}

// A file that exists is not created again, and the reason is the system's.
TEST(NewFile, RefusesAnExistingFileWithTheSystemsReason) {
    TempDirectory dir;
    TempDirectory::write("there", "kept\n");
    auto file = NewFile::create("there");
    ASSERT_TRUE(std::holds_alternative<std::string>(file));
    // The bare text for EEXIST, without the path, unlike the commit message above that starts with
    // the target's name.
    EXPECT_EQ(std::get<std::string>(file), "File exists");
    EXPECT_EQ(TempDirectory::read("there"), "kept\n");
}

}  // namespace
}  // namespace korvel
