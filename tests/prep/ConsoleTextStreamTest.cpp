#include "prep/ConsoleTextStream.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "prep/ProgressLine.hpp"

namespace korvel::prep {
namespace {

// A station id with ESC ] 0 ; ... BEL ESC [ 2 J reached the terminal as it
// was: it set the window title and cleared the screen.
TEST(ConsoleTextStream, ControlBytesOfTheTextShownEscaped) {
    std::ostringstream target;
    {
        ConsoleTextStream out(target);
        out << "station '"
            << "A\x1b]0;t\x07\x1b[2J"
            << "' (line " << 3 << "): ok\n";
        out << "tab\there";  // no line end yet: written at the end
    }
    EXPECT_EQ(target.str(), "station 'A\\x1b]0;t\\x07\\x1b[2J' (line 3): ok\ntab\\x09here");
}

TEST(ConsoleTextStream, AUtf8CharacterWrittenInPiecesIsKept) {
    std::ostringstream target;
    ConsoleTextStream out(target);
    out << '\xc3';
    out << '\xbc' << "ber\n";
    EXPECT_EQ(target.str(),
              "\xc3\xbc"
              "ber\n");
}

TEST(ConsoleTextStream, TheProgressLinesCarriageReturnPassesAndTheLabelIsEscaped) {
    std::ostringstream target;
    {
        ConsoleTextStream out(target);
        ProgressLine progress(out, true);
        progress.begin("reading dem\r.tif");
        progress.count(1, 2);
        progress.count(2, 2);
        progress.end();
        out << "done\n";
    }
    EXPECT_EQ(target.str(),
              "\rreading dem\\x0d.tif: 1 of 2 (50 %)\rreading dem\\x0d.tif: 2 of 2 (100 %)\n"
              "done\n");
}

}  // namespace
}  // namespace korvel::prep
