#include "batch/Progress.hpp"

#include <algorithm>
#include <cmath>

#include "common/FormattedText.hpp"

namespace korvel {

namespace {
// Shortest time after which a rate is shown, seconds.
constexpr double MIN_RATE_SECONDS = 0.05;
// Longest time a clock text shows, seconds (about 31,700 years).
constexpr double MAX_CLOCK_SECONDS = 1e12;
}  // namespace

std::string clockText(double seconds) {
    // Longer than any wait, and within the range of the rounding to an integer.
    const double shown = std::min(seconds, MAX_CLOCK_SECONDS);
    const long long s = shown > 0.0 ? std::llround(shown) : 0;
    if (s >= 3600)
        return formattedText("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return formattedText("%lld:%02lld", s / 60, s % 60);
}

std::string progressLine(std::int64_t done, std::int64_t total, double seconds) {
    std::string line = formattedText("%lld of %lld stations", static_cast<long long>(done),
                                     static_cast<long long>(total));
    if (done > 0 && seconds >= MIN_RATE_SECONDS) {
        const double rate = static_cast<double>(done) / seconds;
        line += formattedText("  %.1f stations/s", rate);
        if (total >= done)
            line += "  " + clockText(static_cast<double>(total - done) / rate) + " left";
    }
    return line;
}

}  // namespace korvel
