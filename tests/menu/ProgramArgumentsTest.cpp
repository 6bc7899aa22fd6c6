/*
 * Checks how command line arguments are answered: each case compares the start of the text, the
 * output stream and the exit status.
 */
#include "menu/ProgramArguments.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

TEST(ProgramArguments, HelpVersionOrTheMenu) {
    // No arguments give no answer at all, which leaves the menu to run.
    EXPECT_FALSE(answerArguments({}));
    // An unexpected argument wins over a valid option beside it, so --help with survey is an
    // error.
    const struct {
        std::vector<std::string_view> args;
        std::string_view starts;  // the answer's first characters
        bool toStandardError;
        int status;
    } cases[] = {
        {{"--help"}, "usage: korvel [--help | --version]\n", false, 0},
        {{"-h"}, "usage: korvel", false, 0},
        {{"--version"}, "korvel 2.22\n", false, 0},
        {{"--colour"}, "korvel: unknown option --colour (korvel takes none", true, 1},
        {{"survey"}, "korvel: unexpected argument survey (", true, 1},
        {{"--help", "survey"}, "korvel: unexpected argument survey (", true, 1},
        {{"--help", "--version"}, "korvel: give --help or --version alone\n", true, 1},
    };
    for (const auto& c : cases) {
        const auto answer = answerArguments(c.args);
        ASSERT_TRUE(answer) << c.starts;
        // Only the opening is compared, so the rest of the text may change freely.
        EXPECT_EQ(answer->text.substr(0, c.starts.size()), c.starts);
        EXPECT_EQ(answer->toStandardError, c.toStandardError) << c.starts;
        EXPECT_EQ(answer->exitStatus, c.status) << c.starts;
    }
}

}  // namespace
}  // namespace korvel
