/*
 * Checks how a computed station gets its status from its elevation, its correction and its bin
 * contributions. Each case fills a StationHeader and a StationResult by hand and passes both to
 * computedStatus. The elevation is judged first, then whether the numbers are finite, and the
 * header's binCount decides which bins are looked at.
 */
#include "batch/StationRecord.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvel {
namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// A NaN correction was reported as ok, and an elevation of 1e15 m gave the
// correction of an endless column of rock, also ok.
TEST(StationRecord, ComputedStationsWithValuesOutOfRange) {
    // The elevation limit itself is still accepted on both sides, and the next double above it is
    // not. A NaN elevation counts as too far, although NaN compares false with either limit.
    const struct {
        double elevationKm;
        double correction;
        double bin;  // contribution of bin 2 of 3
        StationStatus status;
    } cases[] = {
        {0.3, 0.29, 0.1, StationStatus::Ok},
        {-10.9, 12.0, -0.5, StationStatus::Ok},
        {MAX_STATION_ELEVATION_KM, 39.18, 1.0, StationStatus::Ok},
        {-MAX_STATION_ELEVATION_KM, 23.67, 1.0, StationStatus::Ok},
        {std::nextafter(MAX_STATION_ELEVATION_KM, INFINITE), 39.18, 1.0,
         StationStatus::ElevationTooFar},
        {-1e52, 23.67, 1.0, StationStatus::ElevationTooFar},
        {1e12, 39.18, 1.0, StationStatus::ElevationTooFar},
        {1e52, NOT_A_NUMBER, 1.0, StationStatus::ElevationTooFar},  // the elevation first
        {NOT_A_NUMBER, 1.0, 1.0, StationStatus::ElevationTooFar},
        {0.3, NOT_A_NUMBER, 0.1, StationStatus::NotFinite},
        {0.3, INFINITE, 0.1, StationStatus::NotFinite},
        {0.3, -INFINITE, 0.1, StationStatus::NotFinite},
        {0.3, 1.8e307, 0.1, StationStatus::Ok},  // finite, however large
        {0.3, 0.29, NOT_A_NUMBER, StationStatus::NotFinite},
        {0.3, 0.29, INFINITE, StationStatus::NotFinite},
    };
    for (const auto& c : cases) {
        StationHeader station;
        station.elevationKm = c.elevationKm;
        // Three bins put bin 2, which the cases vary, inside the range that is examined.
        station.binCount = 3;
        StationResult result;
        result.terrainCorrection = c.correction;
        result.histogram.binContribution[2] = c.bin;
        EXPECT_EQ(computedStatus(station, result), c.status)
            << c.elevationKm << " km, " << c.correction << " mGal, bin " << c.bin;
    }
}

// Bins are numbered from 1, so with a binCount of 3 the last one examined is bin 3.
TEST(StationRecord, BinsBeyondTheStationsRadiusAreNotLookedAt) {
    StationHeader station;
    station.binCount = 3;
    StationResult result;
    result.terrainCorrection = 0.5;
    result.histogram.binContribution[4] = NOT_A_NUMBER;  // unused: the radius has 3 bins
    EXPECT_EQ(computedStatus(station, result), StationStatus::Ok);
    // Bin 4 still holds its NaN; the status changes because of bin 3 alone.
    result.histogram.binContribution[3] = NOT_A_NUMBER;
    EXPECT_EQ(computedStatus(station, result), StationStatus::NotFinite);
}

}  // namespace
}  // namespace korvel
