// Device names and the printer-not-ready dialogue shared by menu item C and the run.
#include "run/SummaryDestination.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "common/Settings.hpp"
#include "tests/menu/FakePlatform.hpp"

namespace korvel {
namespace {

using test::ScriptedSession;

// A device needs its four-character name and then a blank as fifth character. padName supplies
// that blank for "LPT1", while "LPT1X" and "LPT1.LST" have another character there and count as
// file names.
TEST(SummaryDevice, OnlyTheBareDeviceNameFollowedByBlanksIsADevice) {
    struct Case {
        const char* name;
        std::optional<std::string_view> device;
    };
    const Case cases[] = {
        {"LPT1", "LPT1"},
        {"COM1", "COM1"},
        {"LPT2", "LPT2"},
        {"COM2", "COM2"},
        // The first five characters decide: what follows a blank is not looked at.
        {"COM1 NOTES", "COM1"},
        {"LPT1.LST", std::nullopt},
        {"LPT1X", std::nullopt},
        {"PRN", std::nullopt},
        {"LPT3", std::nullopt},
        {" LPT1", std::nullopt},
        {"lpt1", std::nullopt},  // names are upper-cased before this test
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summaryDevice(padName(c.name)), c.device) << '"' << c.name << '"';
    }
}

TEST(SummaryName, PromptShowsTheOldNameAndUpperCasesTheNewOne) {
    ScriptedSession s;
    std::string name = padName("OLD.LST");
    // The reply is typed in lower case, and the echo in the expected output stays so; only the
    // stored name becomes upper case.
    s.terminal.feed({"new.lst"});
    askSummaryName(name, s.console);
    EXPECT_EQ(name, padName("NEW.LST"));
    EXPECT_EQ(s.terminal.output(),
              "\r\nEnter a disk file name or a printer name eg. LPT1\r\n"
              "\r\nThe terrain correction summary file was : " +
                  padName("OLD.LST") +
                  "\r\n"
                  "\r\nEnter a new name for the summary file   : new.lst\r\n");
    // An empty reply does not keep the old name: NEW.LST gives way to 40 blanks, the full width of
    // a padded name.
    s.terminal.feed({""});
    askSummaryName(name, s.console);
    EXPECT_EQ(name, std::string(40, ' '));
}

TEST(ConnectDevice, TriesAtMostFourTimesWithThreeReturns) {
    struct Case {
        int failures;  // failed attempts before the device answers
        int messages;  // CANNOT CONNECT screens shown
        bool opened;
    };
    // With 3 failures the fourth attempt opens the device after three screens. With 4 the last
    // attempt fails too, so a fourth screen appears and the result is null; 99 gives the same,
    // which shows that the attempts stop there.
    const Case cases[] = {{0, 0, true}, {1, 1, true}, {3, 3, true}, {4, 4, false}, {99, 4, false}};
    for (const Case& c : cases) {
        ScriptedSession s;
        s.devices.failuresBeforeReady["LPT1"] = c.failures;
        // Three empty lines serve as the RETURNs. LEFT must stay unread even when every attempt
        // fails, so a fourth read would show up in linesLeft.
        s.terminal.feed({"", "", "", "LEFT"});
        const auto stream = connectDevice("LPT1", s.devices, s.console);
        EXPECT_EQ(stream != nullptr, c.opened) << c.failures;
        EXPECT_EQ(s.terminal.count("*** ERROR *** CANNOT CONNECT TO PRINTER"), c.messages);
        // One RETURN is read after each failure except the fourth.
        EXPECT_EQ(s.terminal.linesLeft(), 4u - std::min(c.messages, 3)) << c.failures;
        // The log holds one entry for each failed attempt, so this counts the attempts
        // independently of the screens.
        EXPECT_EQ(std::count(s.files.log.begin(), s.files.log.end(), "fail LPT1"),
                  std::min(c.failures, 4));
    }
}

TEST(ConnectDevice, PrinterNotReadyScreen) {
    ScriptedSession s;
    s.devices.failuresBeforeReady["COM1"] = 1;
    s.terminal.feed({""});
    ASSERT_NE(connectDevice("COM1", s.devices, s.console), nullptr);
    EXPECT_EQ(s.terminal.output(),
              "\x1b[2J\r\n"
              "\r\n"
              "*** ERROR *** CANNOT CONNECT TO PRINTER\r\n"
              "\r\n"
              "              PLEASE CHECK PRINTER......\r\n"
              "              PRESS RETURN WHEN READY\r\n"
              "\r\n");
}

}  // namespace
}  // namespace korvel
