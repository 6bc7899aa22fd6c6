// The raw console: bytes out, lines in.
#pragma once

#include <string>
#include <string_view>

#include "platform/OverwrittenLineFilter.hpp"

namespace korvel {

class Terminal {
  public:
    virtual ~Terminal() = default;
    // Writes bytes to the screen as they are.
    virtual void write(std::string_view bytes) = 0;
    // Reads one line without its line end; false when the input has ended.
    virtual bool readLine(std::string& line) = 0;
    // True when the terminal itself shows what the user types (interactive
    // input); false for redirected or scripted input.
    virtual bool echoesInput() const = 0;
    // Makes everything written so far visible.
    virtual void flush() = 0;
};

// The terminal of this process: standard input and output with ANSI
// sequences. Clearing the screen also homes the cursor.
class StandardTerminal : public Terminal {
  public:
    StandardTerminal();
    void write(std::string_view bytes) override;
    bool readLine(std::string& line) override;
    bool echoesInput() const override { return interactive_; }
    void flush() override;

  private:
    void put(std::string_view bytes);
    bool interactive_ = false;
    // Standard output is a terminal: what is written is shown within a
    // moment even without a line end (progress lines count in place).
    bool showsOutput_ = false;
    long long lastShownMs_ = 0;
    int writesSinceClock_ = 0;
    // On a terminal: progress lines overwritten before they could be seen are
    // not sent.
    OverwrittenLineFilter overwritten_;
    std::string pending_;
};

}  // namespace korvel
