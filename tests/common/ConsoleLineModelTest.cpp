#include "common/ConsoleLineModel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/ComposedConsole.hpp"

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

// Records composed ahead (as a worker composes a station's output) and shown
// in one write give the bytes and the state of the same records written one
// by one, whatever the console showed before them.
TEST(ComposedConsole, ShowsWhatTheRecordsWouldShowOneByOne) {
    const std::vector<std::pair<std::string, bool>> records = {
        {" FIRST", false}, {"+ OVERWRITE", false},     {"", false},
        {" ASK : ", true}, {" AFTER A PROMPT", false}, {"+", false}};
    // What came before: nothing, a line, a prompt, a read.
    for (int before = 0; before < 4; ++before) {
        for (std::size_t count = 0; count <= records.size(); ++count) {
            ConsoleLineModel one;
            ConsoleLineModel shown;
            std::string expected;
            std::string actual;
            for (ConsoleLineModel* m : {&one, &shown}) {
                std::string& out = m == &one ? expected : actual;
                if (before == 1)
                    m->appendLine(" EARLIER", out);
                if (before >= 2)
                    m->appendPrompt(" QUESTION : ", out);
                if (before == 3)
                    out += m->beforeRead() + m->afterRead("Y", false);
            }
            ComposedConsole composed;
            for (std::size_t k = 0; k < count; ++k) {
                const auto& [text, isPrompt] = records[k];
                if (isPrompt) {
                    one.appendPrompt(text, expected);
                    composed.prompt(text);
                } else {
                    one.appendLine(text, expected);
                    composed.line(text);
                }
            }
            composed.appendTo(shown, actual);
            EXPECT_EQ(actual, expected) << "before " << before << ", records " << count;
            // Both models go on alike.
            EXPECT_EQ(shown.beforeRead() + shown.line(" NEXT"),
                      one.beforeRead() + one.line(" NEXT"))
                << "before " << before << ", records " << count;
        }
    }
}
}  // namespace
}  // namespace korvel
