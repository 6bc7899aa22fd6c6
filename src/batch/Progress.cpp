/*
 * Formats the progress text from counts and elapsed seconds, without keeping any state between
 * calls.
 */
#include "batch/Progress.hpp"

#include <cmath>
#include <cstdio>

namespace korvel {

namespace {
// Shortest time after which a rate is shown, seconds.
constexpr double MIN_RATE_SECONDS = 0.05;
}  // namespace

std::string clockText(double seconds) {
    // Negative and NaN durations count as 0. Rounding comes before the split, so 59.6 gives "1:00"
    // and not "0:60".
    const long long s = seconds > 0.0 ? std::llround(seconds) : 0;
    char text[48];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    }
    return text;
}

std::string progressLine(std::int64_t done, std::int64_t total, double seconds) {
    char text[128];
    std::snprintf(text, sizeof text, "%lld of %lld stations", static_cast<long long>(done),
                  static_cast<long long>(total));
    std::string line = text;
    // With done above 0 the rate is positive and can be divided by below. For 500 of 1000 after 10
    // seconds it is 50.0, with "0:10 left".
    if (done > 0 && seconds >= MIN_RATE_SECONDS) {
        const double rate = static_cast<double>(done) / seconds;
        std::snprintf(text, sizeof text, "  %.1f stations/s", rate);
        line += text;
        if (total >= done)
            line += "  " + clockText(static_cast<double>(total - done) / rate) + " left";
    }
    return line;
}

}  // namespace korvel
