#include "common/ConsoleLineModel.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(ConsoleLineModel, LinesEndWhenTheNextStarts) {
    ConsoleLineModel m;
    std::string out;
    out += m.line(" FIRST");
    out += m.line("");         // an empty line
    out += m.line("1SECOND");  // any control character other than '+' acts as a blank
    out += m.line("+THIRD");   // overwrites the current line
    out += m.finish();
    EXPECT_EQ(out, "FIRST\r\n\r\nSECOND\rTHIRD\r\n");
}

TEST(ConsoleLineModel, PromptKeepsTheCursorAndReadsAreEchoedOffTerminal) {
    ConsoleLineModel m;
    std::string out;
    out += m.prompt(" Enter : ");
    out += m.beforeRead();
    out += m.afterRead("X", false);
    out += m.line(" NEXT");
    out += m.beforeRead();  // after an ordinary line the answer goes on the next line
    out += m.afterRead("Y", false);
    out += m.prompt(" ASK : ");
    out += m.beforeRead();
    out += m.afterRead("", true);  // a terminal echoed it already
    out += m.finish();
    EXPECT_EQ(out, "Enter : X\r\nNEXT\r\nY\r\nASK : ");
}

}  // namespace
}  // namespace korvel
