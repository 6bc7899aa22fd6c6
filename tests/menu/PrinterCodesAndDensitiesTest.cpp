// Menu items D to H with a scripted console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defaults/DefaultsFile.hpp"
#include "menu/MainMenu.hpp"
#include "menu/MenuItems.hpp"
#include "tests/menu/FakePlatform.hpp"

namespace korvel {
namespace {

using test::ScriptedSession;

// Held as a string so it can stand as the first element of an expected line list. A screen opens
// with it, and the two empty elements after it are the blank lines that follow.
const std::string CLEAR(CLEAR_SCREEN);
// The refused code follows this text right-aligned in eleven columns, so 256 appears after eight
// blanks and -1 after nine.
const std::string OUT_OF_RANGE = " *** ERROR *** CODE OUT OF RANGE...CODE WAS ";
const std::string TOO_MANY = " *** ERROR *** TOO MANY CODES...THE MAXIMUM NUMBER OF CODES IS 10";

// The returned lambda has the (state, platform) form that the session runs. It holds the letter by
// value, so it stays valid after this function has returned.
auto codesItem(char letter) {
    return [letter](ProgramState& state, Platform& platform) {
        changePrinterCodes(state, platform, letter);
    };
}

auto densityItem(char letter) {
    return [letter](ProgramState& state, Platform& platform) {
        changeDensity(state, platform, letter);
    };
}

// The menu line of a setting, as the menu screen shows it.
std::string menuLine(const Settings& settings, std::string_view start) {
    // The menu is drawn on a console of its own, so looking up a line adds nothing to the
    // session's output that a test may still count or compare.
    RecordingConsole screen;
    writeMenuScreen(settings, screen);
    for (const std::string& text : screen.texts()) {
        if (text.starts_with(start))
            return text;
    }
    // Without a match the result is empty, which makes the caller's comparison fail instead of
    // ending the test early.
    return {};
}

// All ten codes are nonzero, so any code that an edit fails to clear shows up in the comparison.
PrinterCodeSet tenCodes() {
    return {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
}

// --- Items D, E, F ------------------------------------------------------------

TEST(PrinterCodes, ScreenShowsTheExplanationAndTheCurrentCodes) {
    ScriptedSession s;
    // The negative count is the only answer needed, so the captured output is exactly one screen.
    // Each code takes four columns after one blank, which puts 27 three blanks behind the colon.
    ASSERT_TRUE(s.run({"-1"}, codesItem('D')));
    const std::vector<std::string> expected = {
        CLEAR,
        "",
        "",
        "To set the printer codes you first tell the program",
        "how many codes that you wish to enter. Then you enter the",
        "codes as integer base ten numbers representing the ASCII",
        "characters that you wish to send to the printer.",
        "",
        "The maximum number of codes is 10.",
        "The range of a code is 0 to 255.",
        "",
        "The printer initialization codes are :",
        "",
        "Number of codes :  2",
        "The decimal values are  :   27  64",
        "",
        "Enter the new number of codes (negative to leave unchanged) : -1",
        "",
    };
    // The empty last element stands for the text after the final CR LF: the echoed answer must end
    // its line and nothing may follow it.
    EXPECT_EQ(s.terminal.outputLines(), expected);
}

TEST(PrinterCodes, EachItemEditsItsOwnSet) {
    struct Case {
        char letter;
        // A pointer to member lets the same loop check the edited set and find the two sets that
        // must stay untouched.
        PrinterCodeSet Settings::*set;
        const char* title;
    };
    // Upper and lower case letters must select the same set, which F and f check directly.
    const Case cases[] = {
        {'D', &Settings::initCodes, "The printer initialization codes are :"},
        {'e', &Settings::compressOnCodes, "The printer compressed print on codes are :"},
        {'F', &Settings::compressOffCodes, "The printer compressed print off codes are :"},
        {'f', &Settings::compressOffCodes, "The printer compressed print off codes are :"},
    };
    for (const Case& c : cases) {
        ScriptedSession s;
        const Settings before = s.state.settings;
        ASSERT_TRUE(s.run({"1", "7"}, codesItem(c.letter))) << c.letter;
        // With a line end on both sides the title only counts as a whole line, not as part of a
        // longer one.
        EXPECT_EQ(s.terminal.count(std::string("\r\n") + c.title + "\r\n"), 1) << c.letter;
        const PrinterCodeSet& edited = s.state.settings.*c.set;
        EXPECT_EQ(edited.count, 1) << c.letter;
        // The array is zero beyond the 7, so codes left over from a longer set, such as the 64 of
        // the built-in 27 64, would fail here.
        EXPECT_EQ(edited.codes, (std::array<std::int32_t, 10>{7})) << c.letter;
        for (auto other :
             {&Settings::initCodes, &Settings::compressOnCodes, &Settings::compressOffCodes}) {
            if (other == c.set)
                continue;
            EXPECT_EQ((s.state.settings.*other).codes, (before.*other).codes) << c.letter;
        }
    }
}

TEST(PrinterCodes, ZeroCountClearsAllTenCodes) {
    ScriptedSession s;
    s.state.settings.initCodes = tenCodes();
    ASSERT_TRUE(s.run({"0"}, codesItem('D')));
    EXPECT_EQ(s.state.settings.initCodes.count, 0);
    EXPECT_EQ(s.state.settings.initCodes.codes, (std::array<std::int32_t, 10>{}));
    EXPECT_TRUE(s.state.flags.settingsChanged);
    // With a count of zero there is nothing to ask for, so the item finishes without a single code
    // prompt.
    EXPECT_EQ(s.terminal.count("Enter code #"), 0);
    EXPECT_EQ(menuLine(s.state.settings, " D"),
              " D -- Change printer initialization codes       : ");
}

TEST(PrinterCodes, NegativeCountLeavesEverythingAsItWas) {
    ScriptedSession s;
    const PrinterCodeSet before = s.state.settings.initCodes;
    // Any negative count means unchanged, not just -1. Unlike a count of zero, it must not mark
    // the settings as changed either.
    ASSERT_TRUE(s.run({"-5"}, codesItem('D')));
    EXPECT_EQ(s.state.settings.initCodes.count, before.count);
    EXPECT_EQ(s.state.settings.initCodes.codes, before.codes);
    EXPECT_FALSE(s.state.flags.settingsChanged);
}

TEST(PrinterCodes, CodesOutsideTheRangeAreAskedAgain) {
    ScriptedSession s;
    // The count 2 is followed by 256 and -1, the nearest values outside the range, and by the
    // limits 255 and 0, which are accepted. Refused answers do not use up a place, so the set ends
    // as 255, 0.
    ASSERT_TRUE(s.run({"2", "256", "-1", "255", "abc", "0"}, codesItem('D')));
    EXPECT_EQ(s.state.settings.initCodes.count, 2);
    EXPECT_EQ(s.state.settings.initCodes.codes, (std::array<std::int32_t, 10>{255, 0}));
    const std::vector<std::string> lines = s.terminal.outputLines();
    const std::vector<std::string> expected = {
        "Enter code #  1 : 256", OUT_OF_RANGE + "        256",
        "Enter code #  1 : -1",  OUT_OF_RANGE + "         -1",
        "Enter code #  1 : 255",
        "Enter code #  2 : abc",  // no number: the same code again, without a message
        "Enter code #  2 : 0",   "",
    };
    // Stops the test if the output is too short, as the iterator computed below would otherwise
    // point before the start of the list.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()),
        expected);
}

TEST(PrinterCodes, RestOfTheLineIsIgnored) {
    ScriptedSession s;
    // The 64 is not carried over to the second code: code 1 becomes 27 and code 2 is read from the
    // next line, 15.
    ASSERT_TRUE(s.run({"2", "27 64", "15"}, codesItem('D')));
    EXPECT_EQ(s.state.settings.initCodes.codes, (std::array<std::int32_t, 10>{27, 15}));
    EXPECT_EQ(s.terminal.count("Enter code #  2 : 15\r\n"), 1);
}

TEST(PrinterCodes, FewerCodesThanBeforeSaveZerosBeyondTheCount) {
    ScriptedSession s;
    s.state.settings.initCodes = tenCodes();
    ASSERT_TRUE(s.run({"2", "27", "15"}, codesItem('D')));
    // The menu shows as many codes as the count says, so only 27 and 15 of the ten places appear.
    EXPECT_EQ(menuLine(s.state.settings, " D"),
              " D -- Change printer initialization codes       :   27  15");
    // Line 5 of the defaults file: the ten codes of the set, I5 each.
    const std::string saved = formatDefaults(s.state.settings);
    const std::string line5 = "   27   15    0    0    0    0    0    0    0    0\r\n";
    const std::string line4 = "    2    1    1\r\n";
    EXPECT_NE(saved.find(line4 + line5), std::string::npos) << saved;
}

TEST(PrinterCodes, NonNumberCountStartsTheItemAgain) {
    ScriptedSession s;
    // After x the whole item is run again, so the clear sequence and the title appear twice. The 1
    // then answers the new count prompt and 9 the code prompt.
    ASSERT_TRUE(s.run({"x", "1", "9"}, codesItem('E')));
    EXPECT_EQ(s.terminal.count(CLEAR), 2);
    EXPECT_EQ(s.terminal.count("The printer compressed print on codes are :"), 2);
    EXPECT_EQ(s.state.settings.compressOnCodes.count, 1);
    EXPECT_EQ(s.state.settings.compressOnCodes.codes[0], 9);
}

TEST(PrinterCodes, CountAboveTenIsAskedAgainWithTheMaximum) {
    ScriptedSession s;
    // 11 is the first count above the limit and 2147483647 the largest 32-bit integer. Both must
    // be refused before the 10 is taken.
    s.terminal.feed({"11", "2147483647", "10"});
    for (int code = 1; code <= 10; ++code)
        s.terminal.feed({std::to_string(100 + code)});
    ASSERT_TRUE(s.run({}, codesItem('F')));
    // The leading blank is cut off, so the count depends on the message and its line end alone.
    EXPECT_EQ(s.terminal.count(TOO_MANY.substr(1) + "\r\n"), 2);
    EXPECT_EQ(s.terminal.count(CLEAR), 1);  // asked again on the same screen
    EXPECT_EQ(s.terminal.count("Enter code #"), 10);
    EXPECT_EQ(s.state.settings.compressOffCodes.count, 10);
    EXPECT_EQ(s.state.settings.compressOffCodes.codes,
              (std::array<std::int32_t, 10>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    const std::vector<std::string> lines = s.terminal.outputLines();
    const std::vector<std::string> refused = {
        "Enter the new number of codes (negative to leave unchanged) : 11",
        TOO_MANY,
        "",
        "Enter the new number of codes (negative to leave unchanged) : 2147483647",
    };
    // std::search needs the four lines next to each other and in this order, and returns the end
    // if they are not. This pins the blank line between the message and the repeated prompt.
    EXPECT_NE(std::search(lines.begin(), lines.end(), refused.begin(), refused.end()), lines.end());
}

TEST(PrinterCodes, CountAboveTenFromTheDefaultsFileShowsTenCodes) {
    ScriptedSession s;
    s.state.settings.initCodes = tenCodes();
    // A count larger than the array can come from the file. The screen shows the 12 as it is but
    // must stop listing after the ten codes that exist.
    s.state.settings.initCodes.count = 12;
    ASSERT_TRUE(s.run({"-1"}, codesItem('D')));
    EXPECT_EQ(s.terminal.count("\r\nNumber of codes : 12\r\n"), 1);
    EXPECT_EQ(s.terminal.count(
                  "\r\nThe decimal values are  :    1   2   3   4   5   6   7   8   9  10\r\n"),
              1);
    // Leaving the set unchanged also keeps the 12; it is not cut down to ten.
    EXPECT_EQ(s.state.settings.initCodes.count, 12);
}

// --- Items G, H -----------------------------------------------------------------

TEST(Density, AnyValueIsTakenAndShownInTenColumns) {
    struct Case {
        const char* typed;
        double value;
        const char* shown;
    };
    // The D in 1.5D+03 is an exponent letter like E, giving 1.5 times 1000. The shown values have
    // three decimals, right-aligned in ten columns.
    const Case cases[] = {
        {"0", 0.0, "     0.000"},
        {"-2.5", -2.5, "    -2.500"},
        {"2.67 junk", 2.67, "     2.670"},  // the rest of the line is ignored
        {"1.5D+03", 1500.0, "  1500.000"},
    };
    for (const Case& c : cases) {
        ScriptedSession s;
        ASSERT_TRUE(s.run({c.typed}, densityItem('g'))) << c.typed;
        // The comparison is exact, so the typed text must convert to the same double as the
        // literal.
        EXPECT_EQ(s.state.settings.rockDensity, c.value) << c.typed;
        EXPECT_EQ(s.state.settings.waterDensity, BUILT_IN_WATER_DENSITY);
        EXPECT_TRUE(s.state.flags.settingsChanged);
        EXPECT_EQ(menuLine(s.state.settings, " G"),
                  std::string(" G -- Change the rock density (gm/cc)           : ") + c.shown);
    }
}

TEST(Density, NonNumberStartsTheItemAgainWithTheValueKept) {
    ScriptedSession s;
    // The refused word must not disturb the stored density: the second screen still shows 1.030,
    // and only the 1.1 replaces it.
    ASSERT_TRUE(s.run({"heavy", "1.1"}, densityItem('H')));
    EXPECT_EQ(s.state.settings.waterDensity, 1.1);
    const std::vector<std::string> screen = {
        CLEAR, "", "", "The water density (gm/cc) was :      1.030", "",
    };
    // The expected output is the same screen twice, each followed by its prompt with the echoed
    // answer.
    std::vector<std::string> expected = screen;
    expected.push_back("Enter a new water density     : heavy");
    expected.insert(expected.end(), screen.begin(), screen.end());
    expected.push_back("Enter a new water density     : 1.1");
    expected.push_back("");
    EXPECT_EQ(s.terminal.outputLines(), expected);
}

TEST(Density, RockScreen) {
    ScriptedSession s;
    // A whole number without a decimal point is accepted. The screen shows the old density, and
    // the item ends without showing the new one.
    ASSERT_TRUE(s.run({"3"}, densityItem('G')));
    EXPECT_EQ(s.terminal.outputLines(),
              (std::vector<std::string>{CLEAR, "", "", "The rock density (gm/cc) was :      2.670",
                                        "", "Enter a new rock density     : 3", ""}));
}

// --- End of console input -----------------------------------------------------

TEST(CodeAndDensityItems, EndOfConsoleInputEndsTheProgram) {
    struct Case {
        const char* what;
        std::vector<std::string> input;
        bool density;
    };
    // Each script runs out just after a refused answer, while the item is still waiting for a
    // usable one.
    const Case cases[] = {
        {"count not a number", {"x"}, false},
        {"count above ten", {"11"}, false},
        {"code out of range", {"1", "300"}, false},
        {"density not a number", {"x"}, true},
    };
    for (const Case& c : cases) {
        ScriptedSession s;
        for (const std::string& line : c.input)
            s.terminal.feed({line});
        const bool returned = c.density ? s.run({}, densityItem('G')) : s.run({}, codesItem('D'));
        // A false result tells that the program ended inside the item, where the other tests
        // expect true for a normal return.
        EXPECT_FALSE(returned) << c.what;
        EXPECT_TRUE(s.terminal.output().ends_with("\r\nStop - Program terminated.\r\n")) << c.what;
        // An accepted count alone does not mark the settings as changed: in the third case 1 is
        // taken, but its code never arrives.
        EXPECT_FALSE(s.state.flags.settingsChanged) << c.what;
    }
}

}  // namespace
}  // namespace korvel
