/*
 * Turns the system time into a local calendar date.
 */
#include "platform/SystemClock.hpp"

#include <ctime>

namespace korvel {

RunDate SystemClock::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900: 0 and 124 give 1 and 2024.
    return {static_cast<std::int16_t>(local.tm_mday), static_cast<std::int16_t>(local.tm_mon + 1),
            static_cast<std::int16_t>(local.tm_year + 1900)};
}

}  // namespace korvel
