/*
 * Classifies how a station came out. computedStatus judges the numbers of a finished computation,
 * while isComputed and stopsRun sort the statuses into groups that do not overlap; a status in
 * neither group leaves its station without a result but lets the run go on.
 */
#include "batch/StationRecord.hpp"

#include <cmath>

namespace korvel {

// The switch has no default, so a compiler can warn when a new status has no word here. The final
// return serves only values outside the enumeration.
std::string_view statusName(StationStatus status) {
    switch (status) {
        case StationStatus::Ok:
            return "ok";
        case StationStatus::GridLocationError:
            return "grid_location_error";
        case StationStatus::GridRotated:
            return "grid_rotated";
        case StationStatus::ElevationTooFar:
            return "elevation_out_of_range";
        case StationStatus::NotFinite:
            return "not_finite";
        case StationStatus::PartialDem:
            return "partial_dem";
        case StationStatus::NoDemAtStation:
            return "no_dem_at_station";
        case StationStatus::OutsideDem:
            return "outside_dem";
        case StationStatus::DemWindowTooLarge:
            return "dem_window_too_large";
        case StationStatus::HeaderError:
            return "header_error";
        case StationStatus::GridReadError:
            return "grid_read_error";
        case StationStatus::ElevationError:
            return "elevation_error";
        case StationStatus::ElevationOpenError:
            return "elevation_open_error";
    }
    return "unknown";
}

StationStatus computedStatus(const StationHeader& station, const StationResult& result) {
    // The negated comparison also catches a NaN elevation, which a plain `>` would let through.
    // Exactly 10000 km, above or below sea level, is still accepted.
    if (!(std::fabs(station.elevationKm) <= MAX_STATION_ELEVATION_KM))
        return StationStatus::ElevationTooFar;
    if (!std::isfinite(result.terrainCorrection))
        return StationStatus::NotFinite;
    // The bins are tested as well as the total because they are written out on their own.
    // `binCount` must not exceed the bins the histogram holds.
    for (int bin = 1; bin <= station.binCount; ++bin) {
        if (!std::isfinite(result.histogram.binContribution[bin]))
            return StationStatus::NotFinite;
    }
    return StationStatus::Ok;
}

// PartialDem counts as computed although computedStatus does not return it.
bool isComputed(StationStatus status) {
    return status == StationStatus::Ok || status == StationStatus::PartialDem;
}

bool stopsRun(StationStatus status) {
    return status == StationStatus::HeaderError || status == StationStatus::GridReadError ||
           status == StationStatus::ElevationError || status == StationStatus::ElevationOpenError;
}

}  // namespace korvel
