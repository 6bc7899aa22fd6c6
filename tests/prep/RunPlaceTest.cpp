/*
 * Tests runDirectoryPlace, which answers with either a path or a PrepFailure, on bare names and on
 * trees built under a temporary directory. The files in those trees hold a single byte, so the
 * expected answers rest on names and places, not on contents. faultOf reduces each answer to one
 * string that the tests compare.
 */
#include "prep/RunPlace.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace korvel::prep {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class RunPlace : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvel-run-place.XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs pattern's own writable buffer;
        // dir_ is taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void touch(const std::string& name) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        std::ofstream(path(name)) << "x";
    }
    // The fault of the place, or "" when it is one.
    static std::string faultOf(const std::string& outDir) {
        const auto place = runDirectoryPlace(outDir);
        // Several faults become a fixed text, which no expected message matches.
        if (const auto* f = std::get_if<PrepFailure>(&place))
            return f->faults.size() == 1 ? f->faults[0] : "more than one fault";
        return "";
    }
    fs::path dir_;
};

TEST_F(RunPlace, ANameOfItsOwnIsNeeded) {
    for (const char* name : {".", "..", "/", "a/..", "./"}) {
        EXPECT_EQ(faultOf(name),
                  std::string(name) + ": cannot be a run directory (give it a name of its own)")
            << name;
    }
    // The dot component and the trailing slash must both drop out of the returned path.
    const auto place = runDirectoryPlace("runs/./one/");
    ASSERT_TRUE(std::holds_alternative<fs::path>(place));
    EXPECT_EQ(std::get<fs::path>(place), fs::path("runs/one"));
}

// A run directory of korvel-prep (its files, korvel's listing, korvel-batch's
// tables, tiles) is replaced; anything else is named and kept.
TEST_F(RunPlace, OnlyARunDirectoryIsReplaced) {
    EXPECT_EQ(faultOf(path("new")), "");
    for (const char* file : {"run/STATIONS.DAT", "run/TERRAIN.XYZ", "run/DEFAULT.CFG",
                             "run/SUMMARY.LST", "run/results.csv", "run/tile-01/PLACES.CSV",
                             "run/tile-12/DEM.CFG", "run/tile-12/STATIONS.CSV"})
        touch(file);
    EXPECT_EQ(faultOf(path("run")), "");

    // One foreign file inside a tile directory is enough to refuse the run directory accepted just
    // above.
    touch("run/tile-02/notes.txt");
    EXPECT_EQ(faultOf(path("run")),
              path("run") + ": holds " + path("run/tile-02/notes.txt") +
                  ", which korvel-prep did not write; the run directory is replaced whole, so "
                  "give --out a new name or move that away");
    touch("file");
    EXPECT_EQ(faultOf(path("file")),
              path("file") + ": exists and is no directory; korvel-prep replaces only a run "
                             "directory");
    // An empty directory is refused too when its suffix is no number, unlike tile-01.
    fs::create_directories(path("tiled/tile-x"));
    EXPECT_NE(faultOf(path("tiled")), "");
}

}  // namespace
}  // namespace korvel::prep
