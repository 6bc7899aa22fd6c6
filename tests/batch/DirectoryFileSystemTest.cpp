/*
 * Checks that a file system laid over another one resolves names against a directory, and that
 * opening, replacing and identifying files go through the same resolution. The base underneath is
 * held in memory and logs the paths it was asked to open, so the tests read the base to see which
 * path was really used.
 */
#include "batch/DirectoryFileSystem.hpp"

#include <gtest/gtest.h>

#include "tests/support/MemoryFileSystem.hpp"

namespace korvel {
namespace {

TEST(DirectoryFileSystem, RelativeNamesAreTakenInsideTheDirectory) {
    test::MemoryFileSystem base;
    const struct {
        std::string directory;
        std::string_view name;
        std::string inside;
    } cases[] = {
        {"tiles/t1", "STATION.DAT                             ", "tiles/t1/STATION.DAT"},
        {"tiles/t1/", "ELEV.DAT", "tiles/t1/ELEV.DAT"},
        {"tiles/t1//", "sub/ELEV.DAT", "tiles/t1/sub/ELEV.DAT"},
        {".", "STATION.DAT", "STATION.DAT"},
        {"/", "STATION.DAT", "/STATION.DAT"},
        {"run", "/data/ELEV.DAT  ", "/data/ELEV.DAT"},
        // A blank name names no file, inside a directory too.
        {"run", "    ", "    "},
    };
    for (const auto& c : cases) {
        DirectoryFileSystem files(base, c.directory);
        EXPECT_EQ(files.inside(c.name), c.inside) << c.directory << " " << c.name;
    }
}

TEST(DirectoryFileSystem, OpensThroughTheBase) {
    test::MemoryFileSystem base;
    base.addFile("run/DEFAULT.CFG", "x\r\n");
    DirectoryFileSystem files(base, "run");
    EXPECT_TRUE(files.openExisting("DEFAULT.CFG"));
    EXPECT_FALSE(files.openExisting("OTHER.CFG"));
    // The failed open is in the log too, so the missing file was also looked for inside the
    // directory.
    EXPECT_EQ(base.opened, (std::vector<std::string>{"run/DEFAULT.CFG", "run/OTHER.CFG"}));
}

TEST(DirectoryFileSystem, ReplacesAndIdentifiesInsideTheDirectory) {
    test::MemoryFileSystem base;
    DirectoryFileSystem files(base, "run");
    ReplacementResult listing = files.beginReplacement("SUMMARY.LST ");
    // The && chain keeps write from being called on a null file and commit from following a failed
    // write.
    ASSERT_TRUE(listing.file && listing.file->write("pages") && listing.file->commit());
    // The blank that ended the requested name is gone from the path written.
    EXPECT_EQ(base.files["run/SUMMARY.LST"], "pages");
    EXPECT_EQ(files.identity("SUMMARY.LST"), base.identity("run/SUMMARY.LST"));
    EXPECT_NE(files.identity("SUMMARY.LST"), base.identity("SUMMARY.LST"));
}

}  // namespace
}  // namespace korvel
