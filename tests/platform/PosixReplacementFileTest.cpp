/*
 * Tests the replacing of a file's content through beginPosixReplacement, and the file identities
 * that PosixFileSystem gives. A replacement begins with a result that carries either a file or an
 * error text. The file then takes writes, with optional flushes, until commit puts the content in
 * place; a result destroyed before commit leaves the target as it was. Each test makes its
 * TempDirectory first, since the relative names and entries() all depend on the current directory.
 */
#include "platform/PosixReplacementFile.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/PosixFileSystem.hpp"
#include "tests/platform/TempDirectory.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::TempDirectory;

// The names in the current directory, sorted.
std::vector<std::string> entries() {
    // Names with a leading dot are listed too, so a leftover temporary makes the comparisons with
    // entries() fail.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Spells out the name a temporary must have: a dot, the target's name, the mark and the writing
// process's id in decimal. The tests compare whole listings against it, so it has to change
// together with the naming in the code under test.
std::string tempOf(const std::string& base, pid_t pid) {
    return "." + base + std::string(REPLACEMENT_TEMP_MARK) + std::to_string(pid);
}

// A process id that no process has: that of a child that has ended.
pid_t endedProcess() {
    // The child leaves through _exit, so it runs none of the test program's exit handlers and
    // flushes no output buffers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait has reaped the child. Until then it would be a zombie whose id still counts as in
    // use.
    return child;
}

TEST(PosixReplacementFile, TheTargetChangesOnlyAtCommit) {
    TempDirectory dir;
    TempDirectory::write("out.csv", "old");
    ::chmod("out.csv", 0640);
    {
        // The block ends the result's life before the checks that follow, so these also cover what
        // its destruction does.
        ReplacementResult r = beginPosixReplacement("out.csv");
        ASSERT_TRUE(r.file) << r.error;
        EXPECT_FALSE(r.file->inPlace());
        ASSERT_TRUE(r.file->write("new content") && r.file->finish());
        EXPECT_EQ(TempDirectory::read("out.csv"), "old");
        // While the replacement is open, its temporary stands in the target's directory under this
        // process's id. It comes first because '.' sorts before 'o'.
        EXPECT_EQ(entries(), (std::vector<std::string>{tempOf("out.csv", ::getpid()), "out.csv"}));
        ASSERT_TRUE(r.file->commit());
    }
    EXPECT_EQ(TempDirectory::read("out.csv"), "new content");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.csv"});
    // The old file was given mode 0640, so the new content must carry the mode of the file it
    // replaces and not one derived from the umask.
    EXPECT_EQ(fs::status("out.csv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Given up before commit (a failed write elsewhere): the old file, no temporary.
    {
        ReplacementResult r = beginPosixReplacement("out.csv");
        ASSERT_TRUE(r.file && r.file->write("other"));
    }
    EXPECT_EQ(TempDirectory::read("out.csv"), "new content");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.csv"});
}

TEST(PosixReplacementFile, AFailedWriteIsCutBackToTheLastFlush) {
    TempDirectory dir;
    ReplacementResult r = beginPosixReplacement("listing");
    ASSERT_TRUE(r.file);
    ASSERT_TRUE(r.file->write("page 1\n") && r.file->flush());
    ASSERT_TRUE(r.file->write("page 2, half of it"));
    // "page 1" and its newline make 7 bytes. The 18 bytes written after the flush are not counted.
    EXPECT_EQ(r.file->flushedBytes(), 7u);
    // Drops the 18 unflushed bytes, so that the commit puts just the first page in place.
    ASSERT_TRUE(r.file->keepFlushed());
    ASSERT_TRUE(r.file->commit());
    EXPECT_EQ(TempDirectory::read("listing"), "page 1\n");
}

TEST(PosixReplacementFile, LinksAreFollowedAndKept) {
    TempDirectory dir;
    fs::create_directory("sub");
    TempDirectory::write("sub/real.lst", "old");
    fs::create_symlink("sub/real.lst", "link.lst");
    // A link to a file that does not exist yet: writing creates that file.
    fs::create_symlink("sub/new.lst", "dangling.lst");
    // Each file receives the name of the link it was written through, so the reads after the loop
    // show which link led where.
    for (const char* name : {"link.lst", "dangling.lst"}) {
        ReplacementResult r = beginPosixReplacement(name);
        ASSERT_TRUE(r.file) << r.error;
        // There is no finish before this commit, so commit alone must bring the written bytes into
        // place.
        ASSERT_TRUE(r.file->write(name) && r.file->commit());
        EXPECT_TRUE(fs::is_symlink(name));
    }
    EXPECT_EQ(TempDirectory::read("sub/real.lst"), "link.lst");
    EXPECT_EQ(TempDirectory::read("sub/new.lst"), "dangling.lst");
    // A link to itself never resolves, and the error expected is the system's text for ELOOP.
    fs::create_symlink("loop.lst", "loop.lst");
    EXPECT_EQ(beginPosixReplacement("loop.lst").error, "Too many levels of symbolic links");
}

TEST(PosixReplacementFile, APipeIsWrittenInPlace) {
    TempDirectory dir;
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    std::string received;
    // Opening a pipe waits for the other end, so the reader needs a thread of its own; on one
    // thread neither side could get past its open.
    std::thread reader([&] { received = TempDirectory::read("pipe"); });
    {
        // A pipe's reader meets the end of the data only once the write end is closed. The block
        // therefore ends the result's life before the join.
        ReplacementResult r = beginPosixReplacement("pipe");
        ASSERT_TRUE(r.file) << r.error;
        EXPECT_TRUE(r.file->inPlace());
        // Bytes sent into a pipe cannot be taken back, so cutting back to the last flush has to be
        // refused.
        EXPECT_FALSE(r.file->keepFlushed());
        EXPECT_TRUE(r.file->write("through the pipe") && r.file->commit());
    }
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo("pipe"));
    EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

TEST(PosixReplacementFile, TemporariesOfEndedProcessesAreRemoved) {
    TempDirectory dir;
    const std::string ended = tempOf("bins.csv", endedProcess());
    // The parent stands for another running process. This process's own id would not do, because
    // that name belongs to the replacement begun below.
    const std::string live = tempOf("bins.csv", ::getppid());
    // The process of this one has ended as well, so the target's name is all that protects it from
    // removal.
    const std::string otherTarget = tempOf("results.csv", endedProcess());
    for (const std::string& name : {ended, live, otherTarget})
        TempDirectory::write(name, "partial");
    ReplacementResult r = beginPosixReplacement("bins.csv");
    ASSERT_TRUE(r.file && r.file->write("x") && r.file->commit());
    // The live process's temporary and another target's are left alone.
    std::vector<std::string> expected{live, otherTarget, "bins.csv"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

TEST(PosixReplacementFile, FailuresGiveTheSystemsReason) {
    TempDirectory dir;
    fs::create_directory("tables");
    TempDirectory::write("locked.csv", "kept");
    fs::permissions("locked.csv", fs::perms::owner_read);
    // Renaming over a file asks for write permission on the directory, not on the file. The
    // refusal of locked.csv must therefore come from a look at the file's own mode.
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"tables", "Is a directory"},
        {"no/such/dir.csv", "No such file or directory"},
        {"", "No such file or directory"},
        {"locked.csv", "Permission denied"},
    };
    for (const auto& c : cases) {
        const ReplacementResult r = beginPosixReplacement(c.path);
        EXPECT_FALSE(r.file) << c.path;
        EXPECT_EQ(r.error, c.reason) << c.path;
    }
    EXPECT_EQ(TempDirectory::read("locked.csv"), "kept");
}

TEST(PosixReplacementFile, OneFileHasOneIdentityWhateverItsName) {
    TempDirectory dir;
    fs::create_directory("run");
    TempDirectory::write("run/TERRAIN.TST", "elevations");
    fs::create_hard_link("run/TERRAIN.TST", "hard.tst");
    fs::create_symlink("run/TERRAIN.TST", "soft.tst");
    PosixFileSystem files;
    const auto terrain = files.identity("run/TERRAIN.TST");
    ASSERT_TRUE(terrain);
    // The four names differ by letter case, by a detour through the directory, by a second hard
    // link and by a symbolic link.
    for (const char* name : {"run/terrain.tst", "run/../run/TERRAIN.TST", "hard.tst", "soft.tst"})
        EXPECT_EQ(files.identity(name), terrain) << name;
    EXPECT_EQ(files.identity(fs::absolute("run/TERRAIN.TST").string()), terrain);
    // Names of files not there yet: the same file when one would match the other.
    EXPECT_EQ(files.identity("run/SUMMARY.LST"), files.identity("./run/summary.lst"));
    EXPECT_NE(files.identity("run/SUMMARY.LST"), files.identity("SUMMARY.LST"));
    EXPECT_NE(files.identity("run/SUMMARY.LST"), terrain);
    // A missing file still has an identity when its directory exists, as run/SUMMARY.LST shows;
    // without the directory there is none.
    EXPECT_FALSE(files.identity("no/such/dir.lst"));
    EXPECT_FALSE(files.identity(""));
}

}  // namespace
}  // namespace korvel
