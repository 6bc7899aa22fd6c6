// Menu items A, B and C against an in-memory file system, scripted devices
// and a scripted console.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menu/MenuItems.hpp"
#include "tests/menu/FakePlatform.hpp"

namespace korvel {
namespace {

using test::ScriptedSession;

// Typed lines are fed to a ScriptedSession, one menu item runs through its run method, and the
// test then looks at the program state, the screen lines and the event log. Files and devices
// write to the same log, so the order of its entries shows what was tested, opened or closed, and
// when. An item that asks for more lines than were fed makes run return false, so the number of
// lines fed is itself part of what is tested. Typed text is echoed as entered, while names are
// stored in capitals and padded.
const std::string CLEAR(CLEAR_SCREEN);
const std::string NOT_FOUND = "*** FILE NOT FOUND *** TRY ADDING A DISK DRIVE LETTER";
const std::string CANNOT_OPEN = "*** ERROR *** CANNOT OPEN YOUR TERRAIN CORRECTION FILE";
const std::string TRY_AGAIN = "Try again with a DIFFERENT file name OR a DRIVE LETTER";
const std::string OVERWRITE = "*** ERROR *** FILE EXISTS... overwrite file Y or N : ";
const std::string NOT_READY = "*** ERROR *** CANNOT CONNECT TO PRINTER";

// The screen lines of item C's name prompt, the typed answer echoed after it.
std::vector<std::string> summaryPrompt(const std::string& was, const std::string& typed) {
    // The old name is padded here, so callers pass it plain. Clearing the screen is not part of
    // the block, which lets a test show whether a repeated prompt came with or without it.
    return {"", "Enter a disk file name or a printer name eg. LPT1",
            "", "The terrain correction summary file was : " + padName(was),
            "", "Enter a new name for the summary file   : " + typed};
}

// Joins the blocks in order, so an expected screen can be written prompt by prompt. The closing
// empty entry is added once: CLEAR and one six-line summary prompt give eight entries.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    all.push_back("");  // the output ends with a line end
    return all;
}

// The whole event text has to match, not just its start, so looking for "create " with nothing
// after it finds only an attempt with an empty name.
bool logged(const test::EventLog& log, const std::string& event) {
    return std::find(log.begin(), log.end(), event) != log.end();
}

// --- Item A -----------------------------------------------------------------

TEST(StationFile, MissingThenLowerCaseNameStoredAndTestedInCapitals) {
    ScriptedSession s;
    s.files.files["STATION.DAT"] = "";
    ASSERT_TRUE(s.run({"missing.dat", "station.dat"}, changeStationFile));
    EXPECT_EQ(s.state.settings.stationFileName, padName("STATION.DAT"));
    EXPECT_TRUE(s.state.flags.settingsChanged);
    // The memory file system matches names exactly: the test used the capitals.
    EXPECT_EQ(s.files.log, (test::EventLog{"test MISSING.DAT", "test STATION.DAT"}));
    // The second prompt gives MISSING.DAT as the old name: an answer is stored before it is
    // tested, and it stays stored when the test fails.
    const std::vector<std::string> expected = concat({
        {CLEAR, "", "", "Gravity station file name was : " + padName("STATION.TST"), "",
         "Enter a new station file name : missing.dat"},
        {CLEAR, NOT_FOUND, "", "", "Gravity station file name was : " + padName("MISSING.DAT"), "",
         "Enter a new station file name : station.dat"},
    });
    EXPECT_EQ(s.terminal.outputLines(), expected);
}

TEST(StationFile, BlankNameIsReportedAsNotFound) {
    ScriptedSession s;
    s.files.files["STATION.DAT"] = "";
    ASSERT_TRUE(s.run({"", "   ", "STATION.DAT"}, changeStationFile));
    EXPECT_EQ(s.terminal.count(NOT_FOUND), 2);
    EXPECT_EQ(s.state.settings.stationFileName, padName("STATION.DAT"));
    // Two blank answers produced two messages but no entry here, so a blank name is turned down
    // without asking the file system.
    EXPECT_EQ(s.files.log, (test::EventLog{"test STATION.DAT"}));
}

TEST(StationFile, OnlyTheFirstFortyCharactersAreTheName) {
    ScriptedSession s;
    const std::string forty(40, 'a');
    s.files.files[std::string(40, 'A')] = "";
    // The typed line has 47 characters. The file exists only under the first 40 in capitals, so a
    // lookup with the longer name would fail, ask again and run out of input.
    ASSERT_TRUE(s.run({forty + "IGNORED"}, changeStationFile));
    EXPECT_EQ(s.state.settings.stationFileName, std::string(40, 'A'));
}

// --- Item B -----------------------------------------------------------------

TEST(ElevationFile, EmptyLineMeansNoFileWithoutCountingAsAChange) {
    ScriptedSession s;
    // Unlike item A, where an empty answer is an error and asks again, here it is a valid choice
    // that finishes the item with one line of input.
    ASSERT_TRUE(s.run({""}, changeElevationFile));
    EXPECT_EQ(s.state.settings.elevationFileName, padName("NOT USED"));
    EXPECT_TRUE(s.state.flags.noElevationFile);
    EXPECT_FALSE(s.state.flags.settingsChanged);
    EXPECT_TRUE(s.files.log.empty());
    const std::vector<std::string> expected = concat({{
        CLEAR,
        "",
        "Enter a file name or a RETURN for no irregularly spaced elevations",
        "",
        "",
        "Irregularly spaced elevation file name was         : " + padName("TERRAIN.TST"),
        "",
        "Enter new irregularly spaced elevation file name   : ",
    }});
    EXPECT_EQ(s.terminal.outputLines(), expected);
}

TEST(ElevationFile, MissingThenExistingFileClearsNoElevationFile) {
    ScriptedSession s;
    // Starts from the state an empty answer leaves behind, so the checks below pass only if the
    // item really clears the flag and replaces the name.
    s.state.flags.noElevationFile = true;
    s.state.settings.elevationFileName = padName("NOT USED");
    s.files.files["TERRAIN.DAT"] = "";
    ASSERT_TRUE(s.run({"nothere", "terrain.dat"}, changeElevationFile));
    EXPECT_EQ(s.state.settings.elevationFileName, padName("TERRAIN.DAT"));
    EXPECT_FALSE(s.state.flags.noElevationFile);
    EXPECT_TRUE(s.state.flags.settingsChanged);
    const std::vector<std::string> lines = s.terminal.outputLines();
    // After the failure: the cleared screen, the message, then the prompt again.
    const auto at = std::find(lines.begin(), lines.end(), NOT_FOUND);
    // An assertion that stops the test, because the lines below step to neighbours of this
    // position and must not do so from the end of the list.
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), CLEAR);
    // After the message come a blank line, the line about RETURN and two more blank lines, which
    // puts the old name five entries on. It is the rejected name, already stored.
    EXPECT_EQ(*(at + 5),
              "Irregularly spaced elevation file name was         : " + padName("NOTHERE"));
}

// --- Item C -----------------------------------------------------------------

TEST(SummaryDestination, PrinterSwitchedOffGivesUpAfterFourAttempts) {
    ScriptedSession s;
    s.devices.switchOff("LPT1");
    ASSERT_TRUE(s.run({"lpt1", "", "", "", "NEXT"}, changeSummaryDestination));
    EXPECT_EQ(s.terminal.count(NOT_READY), 4);
    EXPECT_EQ(s.terminal.linesLeft(), 1u);  // three RETURNs read, then the menu at once
    EXPECT_FALSE(s.state.flags.summaryOpen);
    EXPECT_EQ(s.state.summary, nullptr);
    EXPECT_FALSE(s.state.flags.settingsChanged);
    EXPECT_EQ(s.state.settings.summaryFileName, padName("LPT1"));
    // One attempt follows the typed name and one follows each of the three RETURNs, which makes
    // four. The fourth failure ends the item without another read.
    EXPECT_EQ(std::count(s.files.log.begin(), s.files.log.end(), "fail LPT1"), 4);
}

TEST(SummaryDestination, ReadyPrinterIsOpenedAndKept) {
    ScriptedSession s;
    // The first attempt fails and the RETURN triggers a second, which succeeds; hence two lines of
    // input and one message.
    s.devices.failuresBeforeReady["COM2"] = 1;
    ASSERT_TRUE(s.run({"com2", ""}, changeSummaryDestination));
    EXPECT_EQ(s.terminal.count(NOT_READY), 1);
    EXPECT_TRUE(s.state.flags.summaryOpen);
    EXPECT_TRUE(s.state.flags.settingsChanged);
    ASSERT_NE(s.state.summary, nullptr);
    s.state.summary->write("page");
    EXPECT_EQ(s.devices.received["COM2"], "page");
    // COM2 was treated as a device throughout: the text went to the device and no disk file of
    // that name appeared.
    EXPECT_TRUE(s.files.files.empty());
}

TEST(SummaryDestination, NamesThatOnlyStartLikeADeviceAreDiskFiles) {
    for (const std::string typed : {"lpt1.lst", "PRN", "LPT1X", "lpt3"}) {
        // A new session for each name, since a summary still open from the previous one would add
        // a close event to the log compared below.
        ScriptedSession s;
        ASSERT_TRUE(s.run({typed}, changeSummaryDestination)) << typed;
        std::string stored = typed;
        toUpperCase(stored, NAME_LENGTH);
        // The log must hold this one entry and nothing else, which also rules out an attempt to
        // open the name as a device.
        EXPECT_EQ(s.files.log, (test::EventLog{"create " + stored})) << typed;
        EXPECT_TRUE(s.state.flags.summaryOpen) << typed;
        ASSERT_NE(s.state.summary, nullptr);
        s.state.summary->write("header");
        EXPECT_EQ(s.files.files[stored], "header") << typed;
    }
}

TEST(SummaryDestination, ExistingFileAnsweredNThenY) {
    ScriptedSession s;
    s.files.files["OLD.LST"] = "old listing";
    // Answering N leads back to the name prompt, which by then shows OLD.LST as the old name,
    // because the name was stored before the overwrite question.
    ASSERT_TRUE(s.run({"old.lst", "n", "old.lst", "y"}, changeSummaryDestination));
    EXPECT_EQ(s.files.files["OLD.LST"], "");  // replaced
    EXPECT_TRUE(s.state.flags.summaryOpen);
    EXPECT_TRUE(s.state.flags.settingsChanged);
    ASSERT_NE(s.state.summary, nullptr);
    // Writing through the kept stream shows that it belongs to the replaced file, whose content
    // goes from "old listing" to empty to "new".
    s.state.summary->write("new");
    EXPECT_EQ(s.files.files["OLD.LST"], "new");
    // N brings back the name prompt without clearing the screen.
    const std::vector<std::string> expected = concat({
        {CLEAR},
        summaryPrompt("LPT1", "old.lst"),
        {" ", OVERWRITE + "n"},
        summaryPrompt("OLD.LST", "old.lst"),
        {" ", OVERWRITE + "y"},
    });
    EXPECT_EQ(s.terminal.outputLines(), expected);
}

TEST(SummaryDestination, FailuresToOpenAskForANewNameOnTheSameScreen) {
    // One way for the first name to fail. The input holds the lines up to the failure, and
    // afterFirstPrompt holds what the screen shows between the first name prompt and the second.
    struct Case {
        const char* what;
        std::vector<std::string> input;
        std::vector<std::string> afterFirstPrompt;
    };
    const Case cases[] = {
        {"blank name", {""}, {" ", CANNOT_OPEN, TRY_AGAIN}},
        {"cannot create", {"locked.lst"}, {" ", CANNOT_OPEN, TRY_AGAIN}},
        {"exists and cannot be replaced",
         {"taken.lst", "Y"},
         {" ", OVERWRITE + "Y", " ", CANNOT_OPEN, TRY_AGAIN}},
    };
    for (const Case& c : cases) {
        ScriptedSession s;
        // Both names refuse to be written, but only TAKEN.LST exists, so it alone brings up the
        // overwrite question before the failure.
        s.files.readOnly = {"LOCKED.LST", "TAKEN.LST"};
        s.files.files["TAKEN.LST"] = "kept";
        for (const std::string& line : c.input)
            s.terminal.feed({line});
        // The good name is queued behind the lines of the case, for example taken.lst, Y,
        // good.lst, so the item can finish and run returns true.
        ASSERT_TRUE(s.run({"good.lst"}, changeSummaryDestination)) << c.what;
        // Only the first line is a file name; a second one answers the overwrite question and does
        // not appear in the name prompts.
        std::string typed = c.input.front();
        std::string stored = typed;
        toUpperCase(stored, NAME_LENGTH);
        const std::vector<std::string> expected = concat({
            {CLEAR},
            summaryPrompt("LPT1", typed),
            c.afterFirstPrompt,
            summaryPrompt(stored, "good.lst"),
        });
        EXPECT_EQ(s.terminal.outputLines(), expected) << c.what;
        EXPECT_TRUE(s.state.flags.summaryOpen) << c.what;
        // A refused replacement must leave the old content alone, even after the answer Y.
        EXPECT_EQ(s.files.files["TAKEN.LST"], "kept") << c.what;
        EXPECT_FALSE(logged(s.files.log, "create ")) << c.what;  // a blank name is never opened
    }
}

TEST(SummaryDestination, ChosenAgainClosesTheEarlierDestinationFirst) {
    ScriptedSession s;
    ASSERT_TRUE(s.run({"first.lst"}, changeSummaryDestination));
    ASSERT_TRUE(s.state.flags.summaryOpen);
    ASSERT_TRUE(s.run({"second.lst"}, changeSummaryDestination));
    // The exact order matters: the first file is closed before the second is created, and the
    // second is still open at the end.
    EXPECT_EQ(s.files.log,
              (test::EventLog{"create FIRST.LST", "close FIRST.LST", "create SECOND.LST"}));
    EXPECT_TRUE(s.state.flags.summaryOpen);
    s.state.summary->write("x");
    EXPECT_EQ(s.files.files["SECOND.LST"], "x");
    EXPECT_EQ(s.files.files["FIRST.LST"], "");
}

TEST(SummaryDestination, ChosenAgainAndFailingForGoodLeavesNothingOpen) {
    // Regression: a failed second choice must not leave summaryOpen set on a
    // destination the run would then write to.
    ScriptedSession s;
    s.devices.switchOff("LPT2");
    ASSERT_TRUE(s.run({"first.lst"}, changeSummaryDestination));
    // The name and three RETURNs cover the four attempts exactly; a fifth attempt would need
    // another line and make run return false.
    ASSERT_TRUE(s.run({"LPT2", "", "", ""}, changeSummaryDestination));
    // Entry 0 is the creation of FIRST.LST. The close comes right after it, so the earlier file is
    // given up before the printer is first tried.
    EXPECT_EQ(s.files.log.at(1), "close FIRST.LST");
    EXPECT_FALSE(s.state.flags.summaryOpen);
    EXPECT_EQ(s.state.summary, nullptr);
}

// --- End of console input -----------------------------------------------------

TEST(FileChoiceItems, EndOfConsoleInputEndsTheProgram) {
    using Item = void (*)(ProgramState&, Platform&);
    // Each case stops feeding lines at a point where the item still needs an answer.
    struct Case {
        const char* what;
        Item item;
        std::vector<std::string> input;
    };
    const Case cases[] = {
        {"A after a missing file", changeStationFile, {"missing"}},
        {"B after a missing file", changeElevationFile, {"missing"}},
        {"C at the overwrite question", changeSummaryDestination, {"taken.lst"}},
        {"C waiting for the printer", changeSummaryDestination, {"lpt1", ""}},
        {"C after a failed open", changeSummaryDestination, {""}},
    };
    for (const Case& c : cases) {
        ScriptedSession s;
        // The existing file brings up the overwrite question and the silent printer brings up the
        // wait for RETURN. With lpt1 and one RETURN, two attempts fail and the item waits again,
        // short of its limit of four.
        s.files.files["TAKEN.LST"] = "";
        s.devices.switchOff("LPT1");
        for (const std::string& line : c.input)
            s.terminal.feed({line});
        EXPECT_FALSE(s.run({}, c.item)) << c.what;
        const std::string& out = s.terminal.output();
        const std::string stop = "\r\nStop - Program terminated.\r\n";
        // Output shorter than the message would make the subtraction below wrap round and substr
        // throw, so the test stops here instead.
        ASSERT_GE(out.size(), stop.size()) << c.what;
        // Only the tail is compared, because the screens before it differ from case to case.
        EXPECT_EQ(out.substr(out.size() - stop.size()), stop) << c.what;
    }
}

}  // namespace
}  // namespace korvel
