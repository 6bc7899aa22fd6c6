#include "platform/Terminal.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/StreamLine.hpp"

namespace korvel {

namespace {
// Clearing the screen: the cursor goes home first, so that the text that
// follows starts in the top left corner.
constexpr std::string_view CLEAR = "\x1b[2J";
constexpr std::string_view HOME_AND_CLEAR = "\x1b[H\x1b[2J";

// Longest time written text may wait in the output buffer of a terminal, ms.
constexpr long long SHOW_INTERVAL_MS = 40;
// Writes between two readings of the clock (a write takes well under a
// microsecond, so the interval above is kept to within a fraction of a ms).
constexpr int WRITES_PER_CLOCK_READING = 64;
// A write of at least this many bytes (many lines at once) reads the clock.
constexpr std::size_t LARGE_WRITE = 4096;

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

StandardTerminal::StandardTerminal()
    : interactive_(::isatty(STDIN_FILENO) == 1), showsOutput_(::isatty(STDOUT_FILENO) == 1) {}

void StandardTerminal::write(std::string_view bytes) {
    if (!showsOutput_) {
        put(bytes);
        return;
    }
    pending_.clear();
    overwritten_.write(bytes, pending_);
    put(pending_);
    // Shown in time, but not one system call per progress line; the clock
    // itself is read only every few writes, or after a write of many lines.
    if (++writesSinceClock_ < WRITES_PER_CLOCK_READING && bytes.size() < LARGE_WRITE)
        return;
    writesSinceClock_ = 0;
    const long long now = nowMs();
    if (now - lastShownMs_ >= SHOW_INTERVAL_MS) {
        flush();
        lastShownMs_ = now;
    }
}

void StandardTerminal::put(std::string_view bytes) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t found = bytes.find(CLEAR, pos);
        if (found == std::string_view::npos) {
            std::fwrite(bytes.data() + pos, 1, bytes.size() - pos, stdout);
            break;
        }
        std::fwrite(bytes.data() + pos, 1, found - pos, stdout);
        std::fwrite(HOME_AND_CLEAR.data(), 1, HOME_AND_CLEAR.size(), stdout);
        pos = found + CLEAR.size();
    }
}

bool StandardTerminal::readLine(std::string& line) {
    flush();
    return readStreamLine(stdin, line).any;
}

void StandardTerminal::flush() {
    pending_.clear();
    overwritten_.release(pending_);
    put(pending_);
    std::fflush(stdout);
}

}  // namespace korvel
