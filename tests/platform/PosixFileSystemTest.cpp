/*
 * Runs the file system class against real files. Each test first makes a temporary directory and
 * then works in it with relative names, preparing files and checking results directly on disk,
 * past the class under test. The tests cover name matching without regard to case, line and
 * whole-file reading, creation, and replacement. Names for opening, creating and reading go
 * through padName, while writeWholeFile is given plain names.
 */
#include "platform/PosixFileSystem.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "common/Settings.hpp"
#include "tests/platform/TempDirectory.hpp"

namespace korvel {
namespace {

using test::TempDirectory;

TEST(PosixFileSystem, NamesMatchRegardlessOfCase) {
    TempDirectory dir;
    TempDirectory::write("station.tst", "line one\r\nline two\n");
    PosixFileSystem files;
    auto in = files.openExisting(padName("STATION.TST"));
    ASSERT_TRUE(in);
    std::string line;
    ASSERT_EQ(in->nextLine(line), ReadStatus::Ok);
    EXPECT_EQ(line, "line one");  // CR LF line ends are read as line ends
    ASSERT_EQ(in->nextLine(line), ReadStatus::Ok);
    EXPECT_EQ(line, "line two");
    EXPECT_EQ(in->nextLine(line), ReadStatus::EndOfFile);
    // A name that differs only in case counts as taken, so no second file appears beside the
    // first.
    EXPECT_EQ(files.createNew(padName("Station.Tst")).status, CreateStatus::AlreadyExists);
    auto out = files.replaceExisting(padName("STATION.TST"));
    ASSERT_TRUE(out);
    // The result of close counts too, since buffered bytes may fail to reach the file only then.
    EXPECT_TRUE(out->write("new") && out->close());
    EXPECT_EQ(TempDirectory::read("station.tst"), "new");
    // The new text must go into the file under its existing spelling, not into a new file with the
    // typed one.
    EXPECT_FALSE(std::filesystem::exists("STATION.TST"));
}

// A byte order mark opens the file only: read line by line or in one piece,
// the text starts after it; one later in the file is text like any other.
TEST(PosixFileSystem, AByteOrderMarkAtTheStartIsNotRead) {
    TempDirectory dir;
    const std::string mark = "\xEF\xBB\xBF";
    // The literals are split before the A because a hex escape takes in all hex digits that
    // follow, and A is one.
    const struct {
        const char* what;
        std::string bytes;
        std::string firstLine;
        std::string whole;
        bool secondLine;  // a second line, mark + "B"
    } cases[] = {
        {"mark and lines", mark + "A\r\n" + mark + "B\n", "A", "A\r\n" + mark + "B\n", true},
        {"only the mark", mark, "", "", false},
        {"part of a mark",
         "\xEF\xBB"
         "A\n",
         "\xEF\xBB"
         "A",
         "\xEF\xBB"
         "A\n",
         false},
        {"no mark", "A\n", "A", "A\n", false},
    };
    PosixFileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory::write("FILE.DAT", c.bytes);
        auto in = files.openExisting(padName("FILE.DAT"));
        ASSERT_TRUE(in);
        std::string line;
        // Even the file holding nothing but the mark gives one empty line with status Ok.
        ASSERT_EQ(in->nextLine(line), ReadStatus::Ok);
        EXPECT_EQ(line, c.firstLine);
        if (c.secondLine) {
            ASSERT_EQ(in->nextLine(line), ReadStatus::Ok);
            EXPECT_EQ(line, mark + "B");
        }
        const auto whole = files.readWholeFile(padName("FILE.DAT"));
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->bytes(), c.whole);
    }
}

// A file larger than the first buffer and a named pipe (no size known) are
// read whole, byte order mark skipped.
TEST(PosixFileSystem, LargeFilesAndPipesAreReadWhole) {
    TempDirectory dir;
    std::string content;
    std::mt19937 random(4);
    // Lines are added until the text has at least 3158073 bytes, a little over 3 MiB. The fixed
    // seed makes it the same in every run.
    while (content.size() < (std::size_t{3} << 20) + 12345)
        content += std::to_string(random()) + " " + std::to_string(random() % 1000) + "\n";
    const std::string mark = "\xEF\xBB\xBF";
    TempDirectory::write("BIG.DAT", mark + content);
    PosixFileSystem files;
    const auto whole = files.readWholeFile(padName("BIG.DAT"));
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->inputError);
    // Compared as a plain condition, so a failure does not print megabytes of text.
    EXPECT_TRUE(whole->bytes() == content);
    ASSERT_EQ(::mkfifo("PIPE.DAT", 0600), 0);
    // Opening a pipe for writing waits until a reader opens it, so the writer needs its own thread
    // while this one reads.
    std::thread writer([&] {
        std::FILE* pipe = std::fopen("PIPE.DAT", "wb");
        ASSERT_NE(pipe, nullptr);
        std::fwrite(content.data(), 1, content.size(), pipe);
        std::fclose(pipe);
    });
    const auto piped = files.readWholeFile(padName("PIPE.DAT"));
    // The join must come before the next assertion: a failed one returns at once, and destroying a
    // thread not yet joined ends the whole test program.
    writer.join();
    ASSERT_TRUE(piped);
    EXPECT_FALSE(piped->inputError);
    EXPECT_TRUE(piped->bytes() == content);
}

TEST(PosixFileSystem, NewFilesTakeTheTypedNameAndBlankNamesNoFile) {
    TempDirectory dir;
    PosixFileSystem files;
    auto created = files.createNew(padName("SUMMARY.LST"));
    ASSERT_EQ(created.status, CreateStatus::Created);
    EXPECT_TRUE(created.stream->write("a\r\n") && created.stream->close());
    EXPECT_EQ(TempDirectory::read("SUMMARY.LST"), "a\r\n");
    // A blank name is reported as a failure, as is a missing directory below, and not as an
    // existing file.
    EXPECT_EQ(files.createNew(padName("")).status, CreateStatus::Failed);
    EXPECT_FALSE(files.openExisting(padName("")));
    EXPECT_FALSE(files.openExisting(padName("MISSING.DAT")));
    EXPECT_EQ(files.createNew(padName("NO/SUCH/DIR.LST")).status, CreateStatus::Failed);
    EXPECT_FALSE(files.openExisting(padName(".")));  // a directory is no file
}

TEST(PosixFileSystem, WholeFileIsReplacedThroughARename) {
    TempDirectory dir;
    PosixFileSystem files;
    TempDirectory::write("default.cfg", "old");
    // The upper case name must find the lower case file and keep its spelling.
    ASSERT_TRUE(files.writeWholeFile("DEFAULT.CFG", "new content"));
    EXPECT_EQ(TempDirectory::read("default.cfg"), "new content");
    EXPECT_FALSE(std::filesystem::exists("DEFAULT.CFG"));
    // Nothing but the file itself is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        (void)e;
        // A temporary file left over from the replacement would raise the count to 2.
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // A read-only file is left as it is.
    std::filesystem::permissions("default.cfg", std::filesystem::perms::owner_read);
    // A rename needs write permission on the directory only, so the refusal has to come from
    // looking at the file's own permissions.
    EXPECT_FALSE(files.writeWholeFile("DEFAULT.CFG", "other"));
    EXPECT_EQ(TempDirectory::read("default.cfg"), "new content");
}

}  // namespace
}  // namespace korvel
