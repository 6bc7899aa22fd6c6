// A sink that turns its records into console bytes as they come, so that the
// output of a station computed on a worker is shown later in one write
// instead of record by record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/ConsoleLineModel.hpp"
#include "common/ConsoleSink.hpp"

namespace korvel {

// Only how the first record starts (on a new line, or on the line that an
// earlier line or prompt left open) depends on what the console showed
// before it; every later record follows one of these records, so its bytes
// are known at once. The first record is therefore kept as it came and
// composed by the console that shows the rest (appendTo).
class ComposedConsole : public ConsoleSink {
  public:
    void line(std::string_view composed) override { append(composed, false); }
    void prompt(std::string_view composed) override { append(composed, true); }

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void clear();

    // Appends the bytes of every record to `out` as `model` composes them one
    // after the other, and leaves `model` as those records leave it.
    void appendTo(ConsoleLineModel& model, std::string& out) const;
    // The same in two parts, without copying the second: appends the bytes
    // of the first record to `out` and returns those of all the others.
    std::string_view appendFirstTo(ConsoleLineModel& model, std::string& out) const;

  private:
    void append(std::string_view composed, bool isPrompt);

    std::size_t count_ = 0;
    std::string first_;  // the first record as it came
    bool firstIsPrompt_ = false;
    std::string rest_;        // the bytes of the records after it
    ConsoleLineModel model_;  // as the records so far leave the console
    bool lastIsPrompt_ = false;
};

}  // namespace korvel
