// Where console records go. Every record is composed as one control character
// followed by the visible text: a blank starts the text on a new line, '+'
// returns to the start of the current line so that the text overwrites it,
// any other control character acts as a blank and is not shown. An empty
// record (no characters at all) is an empty line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class ConsoleSink {
  public:
    virtual ~ConsoleSink() = default;
    // A composed line; its line end follows when the next line starts.
    virtual void line(std::string_view composed) = 0;
    // A composed line without a line end: the cursor stays after its text
    // and the answer is typed on the same line.
    virtual void prompt(std::string_view composed) = 0;

    void emptyLine() { line({}); }
    // A free line: a blank control character followed by the text unchanged.
    void freeLine(std::string_view text);
    // A new line that clears the screen (CLEAR_SCREEN).
    void clearScreen();
};

// A sink that keeps the records, for the tests, fuzz harnesses and
// benchmarks to look at (a run collects a station's output composed, in a
// ComposedConsole). A station can write thousands of progress records; their
// texts are kept one after the other in one buffer.
class RecordingConsole : public ConsoleSink {
  public:
    struct Record {
        std::string text;
        bool isPrompt = false;
        friend bool operator==(const Record&, const Record&) = default;
    };
    void line(std::string_view composed) override { append(composed, false); }
    void prompt(std::string_view composed) override { append(composed, true); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear();
    // The records, prompts included, in order.
    std::vector<Record> records() const;
    // The texts of all records, prompts included.
    std::vector<std::string> texts() const;

  private:
    struct Entry {
        std::size_t end;  // end of the record's text in text_
        bool isPrompt;
    };
    void append(std::string_view composed, bool isPrompt);
    std::string_view textOf(std::size_t i) const;

    std::string text_;
    std::vector<Entry> entries_;
};

// A sink that drops everything.
class NullConsole : public ConsoleSink {
  public:
    void line(std::string_view) override {}
    void prompt(std::string_view) override {}
};

}  // namespace korvel
