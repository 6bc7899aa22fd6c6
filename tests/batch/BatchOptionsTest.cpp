/*
 * Checks the command line parser of korvel-batch through its result, which holds the options on
 * success and an error text on failure. The tests go through the parse helper, look at options
 * first, and print or compare the error when they are empty. The exact wording of the messages is
 * part of what is tested.
 */
#include "batch/BatchOptions.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

// Takes a vector so that tests can pass a braced list. The views point into string literals, which
// outlive the call.
ParsedOptions parse(std::vector<std::string_view> args) {
    return parseBatchOptions(args);
}

TEST(BatchOptions, ReadsDirectoriesAndOptionsInAnyOrder) {
    // Both ways of giving a value are mixed here, as a separate argument and after '='.
    // Directories keep their order although options stand between them.
    const ParsedOptions p =
        parse({"a", "--jobs", "4", "b", "--csv=all.csv", "--map", "m.svg", "-q", "c"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->runDirs, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(p.options->jobs, 4);
    EXPECT_EQ(p.options->csvFile, "all.csv");
    EXPECT_EQ(p.options->mapFile, "m.svg");
    EXPECT_TRUE(p.options->quiet);
    EXPECT_FALSE(p.options->help);
}

TEST(BatchOptions, DefaultsAndTheEndOfOptions) {
    const ParsedOptions p = parse({"--", "--jobs", "-"});
    ASSERT_TRUE(p.options) << p.error;
    // After "--" everything is a directory; a lone "-" is one too.
    EXPECT_EQ(p.options->runDirs, (std::vector<std::string>{"--jobs", "-"}));
    // With no options given, the run has one job, writes neither table nor map to a named file,
    // and is not quiet.
    EXPECT_EQ(p.options->jobs, 1);
    EXPECT_FALSE(p.options->csvFile);
    EXPECT_FALSE(p.options->mapFile);
    EXPECT_FALSE(p.options->quiet);
}

// A request for help lifts the rule that at least one directory must be given.
TEST(BatchOptions, HelpNeedsNoDirectory) {
    const ParsedOptions p = parse({"--help"});
    ASSERT_TRUE(p.options);
    EXPECT_TRUE(p.options->help);
    EXPECT_NE(batchUsage().find("usage: korvel-batch RUN_DIR..."), std::string::npos);
}

TEST(BatchOptions, BadCommandLines) {
    // The job counts 0 and 1025 lie just outside the two ends of the range, and "2x" shows that
    // the whole argument must be a number. "-3" is taken as the value of --jobs, not as an option,
    // and an error after -j names the long form. In the second row "2" belongs to --jobs, so no
    // directory remains.
    const struct {
        std::vector<std::string_view> args;
        std::string error;
    } cases[] = {
        {{}, "no run directory given"},
        {{"--jobs", "2"}, "no run directory given"},
        {{"d", "--colour"}, "unknown option --colour"},
        {{"d", "--jobs"}, "--jobs needs a value"},
        {{"d", "--jobs", "0"}, "--jobs needs a whole number from 1 to 1024, not '0'"},
        {{"d", "--jobs=1025"}, "--jobs needs a whole number from 1 to 1024, not '1025'"},
        {{"d", "-j", "2x"}, "--jobs needs a whole number from 1 to 1024, not '2x'"},
        {{"d", "--jobs", "-3"}, "--jobs needs a whole number from 1 to 1024, not '-3'"},
        {{"d", "--csv="}, "--csv needs a file name"},
        {{"d", "--csv", "out/bins.csv"}, "--csv cannot name bins.csv: the bins table goes there"},
        // A directory given to --csv put bins.csv into its parent.
        {{"d", "--csv", "tables/"}, "--csv needs a file name, not the directory tables/"},
        {{"d", "--map=maps/"}, "--map needs a file name, not the directory maps/"},
        {{"d", "--map"}, "--map needs a value"},
        {{"d", "--quiet=yes"}, "unknown option --quiet=yes"},
    };
    for (const auto& c : cases) {
        const ParsedOptions p = parse(c.args);
        // A bad command line must leave no options behind, so a caller cannot go on with half of
        // them.
        EXPECT_FALSE(p.options) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

}  // namespace
}  // namespace korvel
