#include "defaults/DefaultsFile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/PosixFileSystem.hpp"
#include "tests/platform/TempDirectory.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace korvel {
namespace {

using test::TempDirectory;

TEST(Defaults, FileFromBuiltInValues) {
    const std::string blank29(29, ' ');
    const std::string expected = "STATION.TST" + blank29 + "\r\n" + "TERRAIN.TST" + blank29 +
                                 "\r\n" + "LPT1" + std::string(36, ' ') + "\r\n" +
                                 "    2    1    1\r\n"
                                 "   27   64   32   32   32   32   32   32   32   32\r\n"
                                 "   15   32   32   32   32   32   32   32   32   32\r\n"
                                 "   18   32   32   32   32   32   32   32   32   32\r\n"
                                 "     2.670\r\n"
                                 "     1.030\r\n";
    EXPECT_EQ(formatDefaults(builtInSettings()), expected);
}

TEST(Defaults, SaveThenLoadGivesTheSameSettings) {
    TempDirectory dir;
    PosixFileSystem files;
    Settings saved = builtInSettings();
    saved.stationFileName = padName("SURVEY.DAT");
    saved.elevationFileName = padName(NOT_USED);
    saved.initCodes = {3, {1, 2, 3, 0, 0, 0, 0, 0, 0, 255}};
    saved.rockDensity = 12345.6789;
    saved.waterDensity = -2.5;
    ASSERT_TRUE(files.writeWholeFile(DEFAULTS_FILE_NAME, formatDefaults(saved)));
    EXPECT_NE(TempDirectory::read("DEFAULT.CFG").find(" 12345.679\r\n"), std::string::npos);
    Settings loaded = builtInSettings();
    StateFlags flags;
    loadDefaults(loaded, flags, files);
    EXPECT_EQ(loaded.stationFileName, saved.stationFileName);
    EXPECT_EQ(loaded.initCodes.count, 3);
    EXPECT_EQ(loaded.initCodes.codes, saved.initCodes.codes);
    EXPECT_EQ(loaded.rockDensity, 12345.679);
    EXPECT_EQ(loaded.waterDensity, -2.5);
    EXPECT_TRUE(flags.noElevationFile);
}

TEST(Defaults, PartialLoadsKeepTheLaterFields) {
    struct Case {
        const char* name;
        std::string file;
        int initCount, offCount;
        double rock;
        bool notUsedChecked;
    };
    const std::string names = "A.DAT\r\nNOT USED\r\nB.LST\r\n";
    const Case cases[] = {
        // Three lines: names only; "NOT USED" is not evaluated.
        {"three lines", names, 2, 1, BUILT_IN_ROCK_DENSITY, false},
        // Counts by commas over two lines, with text after the third count.
        {"counts over lines", names + "4,\r\n5 6 ignored\r\n", 4, 6, BUILT_IN_ROCK_DENSITY, false},
        // A bad code: counts are in force, the codes and densities are not.
        {"bad code", names + "3 3 3\r\n1 2 x\r\n", 3, 3, BUILT_IN_ROCK_DENSITY, false},
        // Values a double cannot hold are bad values too.
        {"code NaN", names + "3 3 3\r\n1 2 nan 4 5 6 7 8 9 10\r\n", 3, 3, BUILT_IN_ROCK_DENSITY,
         false},
        {"count beyond a double", names + "3 1e999 3\r\n", 3, 1, BUILT_IN_ROCK_DENSITY, false},
        {"rock density beyond a double",
         names + "1 1 1\r\n" + std::string("1 2 3 4 5 6 7 8 9 10\r\n") +
             "1 2 3 4 5 6 7 8 9 10\r\n" + "1 2 3 4 5 6 7 8 9 10\r\n" + "1D999\r\n1\r\n",
         1, 1, BUILT_IN_ROCK_DENSITY, false},
        {"water density infinite",
         names + "1 1 1\r\n" + std::string("1 2 3 4 5 6 7 8 9 10\r\n") +
             "1 2 3 4 5 6 7 8 9 10\r\n" + "1 2 3 4 5 6 7 8 9 10\r\n" + "3.5\r\nInfinity\r\n",
         1, 1, 3.5, false},
        // Eight lines: everything but the water density.
        {"eight lines",
         names + "1 1 1\r\n" + std::string("1 2 3 4 5 6 7 8 9 10\r\n") +
             "1 2 3 4 5 6 7 8 9 10\r\n" + "1 2 3 4 5 6 7 8 9 10\r\n" + "3.5\r\n",
         1, 1, 3.5, false},
        {"complete",
         names + "1 1 1\r\n0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 "
                 "0\r\n2\r\n1\r\n",
         1, 1, 2.0, true},
    };
    for (const auto& c : cases) {
        TempDirectory dir;
        TempDirectory::write("DEFAULT.CFG", c.file);
        PosixFileSystem files;
        Settings s = builtInSettings();
        StateFlags flags;
        loadDefaults(s, flags, files);
        EXPECT_EQ(s.stationFileName, padName("A.DAT")) << c.name;
        EXPECT_EQ(s.initCodes.count, c.initCount) << c.name;
        EXPECT_EQ(s.compressOffCodes.count, c.offCount) << c.name;
        EXPECT_EQ(s.rockDensity, c.rock) << c.name;
        EXPECT_EQ(flags.noElevationFile, c.notUsedChecked) << c.name;
    }
}

TEST(Defaults, ValuesThatWouldPrintAsAsterisksStayReadable) {
    // A hand-edited count of 1000000000 shows ten codes; saving it as *****
    // would lose the rest of the file at the next load.
    Settings s = builtInSettings();
    s.initCodes.count = 1000000000;
    s.rockDensity = 1.0e12;
    const std::string bytes = formatDefaults(s);
    EXPECT_NE(bytes.find("   10    1    1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("1.00000E12\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find('*'), std::string::npos);
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

TEST(Defaults, FieldsNeverRunTogetherAndExtremeDensitiesReload) {
    // Five-digit codes fill their field and would read as one value with the
    // next (99999-9999); they are saved as what the printer gets of them.
    Settings s = builtInSettings();
    s.initCodes.codes = {99999, -9999, 12345, 9999, -999, 0, 0, 0, 0, 0};
    s.compressOnCodes.count = 10000;
    s.rockDensity = -1.0e100;
    s.waterDensity = 1.7976931348623157e308;
    const std::string bytes = formatDefaults(s);
    EXPECT_NE(bytes.find("    2   10    1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("  159  241   57 9999 -999"), std::string::npos);
    EXPECT_NE(bytes.find("-1.000E100\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("1.7976E308\r\n"), std::string::npos);
    test::TempDirectory dir;
    PosixFileSystem files;
    ASSERT_TRUE(files.writeWholeFile(DEFAULTS_FILE_NAME, bytes));
    Settings loaded = builtInSettings();
    StateFlags flags;
    loadDefaults(loaded, flags, files);
    EXPECT_EQ(loaded.initCodes.codes[3], 9999);
    EXPECT_EQ(loaded.rockDensity, -1.0e100);
    EXPECT_EQ(loaded.waterDensity, 1.7976e308);
}

// A density of -2.1e109 was saved as -2.15E+109: printf's three-digit
// exponent left room for three significant digits, and the next load gave
// a density 0.24 % off. Every density, whatever its exponent, comes back to
// three decimals or to at least four significant digits.
TEST(Defaults, DensitiesOfAnyMagnitudeReloadToTheirFieldsPrecision) {
    const double densities[] = {0.0,
                                2.67,
                                -2.67,
                                12345.679,
                                -99999.999,
                                1.0e7,
                                1.0e12,
                                1.0e99,
                                1.0e100,
                                -2.1e109,
                                -2.147483647e109,
                                1.0e308,
                                -1.7976931348623157e308,
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min()};
    for (const double density : densities) {
        Settings s = builtInSettings();
        s.rockDensity = density;
        s.waterDensity = -density;
        const std::string bytes = formatDefaults(s);
        test::MemoryFileSystem files;
        files.addFile(DEFAULTS_FILE_NAME, bytes);
        Settings loaded = builtInSettings();
        StateFlags flags;
        loadDefaults(loaded, flags, files);
        // Half a unit in the third decimal, or in the fourth significant digit.
        const double tolerance = std::max(0.0005, 0.0005 * std::fabs(density));
        EXPECT_LE(std::fabs(loaded.rockDensity - density), tolerance) << density << "\n" << bytes;
        EXPECT_LE(std::fabs(loaded.waterDensity + density), tolerance) << density << "\n" << bytes;
        // Each density line is ten columns.
        EXPECT_EQ(bytes.size(), formatDefaults(builtInSettings()).size()) << density;
    }
}

}  // namespace
}  // namespace korvel
