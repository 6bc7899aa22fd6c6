/*
 * Turns a station's outcome into its table word and tells the outcomes that end a run from those
 * that cost only that station.
 */
#include "batch/StationRecord.hpp"

namespace korvel {

std::string_view statusName(StationStatus status) {
    switch (status) {
        case StationStatus::Ok:
            return "ok";
        case StationStatus::GridLocationError:
            return "grid_location_error";
        case StationStatus::GridRotated:
            return "grid_rotated";
        case StationStatus::HeaderError:
            return "header_error";
        case StationStatus::GridReadError:
            return "grid_read_error";
        case StationStatus::ElevationError:
            return "elevation_error";
        case StationStatus::ElevationOpenError:
            return "elevation_open_error";
    }
    // Reached only by a value that is no enumerator.
    return "unknown";
}

// A status added to the enum counts as not stopping the run until it is listed here.
bool stopsRun(StationStatus status) {
    return status == StationStatus::HeaderError || status == StationStatus::GridReadError ||
           status == StationStatus::ElevationError || status == StationStatus::ElevationOpenError;
}

}  // namespace korvel
