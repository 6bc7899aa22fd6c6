/*
 * Walks the station file with the run's own readers, reusing one point set, and counts stations
 * until the input ends or one cannot be read.
 */
#include "batch/StationCount.hpp"

#include <memory>

#include "common/PointSet.hpp"
#include "run/StationReader.hpp"

namespace korvel {

std::int64_t countStations(LineSource& file) {
    std::int64_t count = 0;
    StationHeader station;
    auto points = std::make_unique<PointSet>();
    for (;;) {
        const StationReadStatus status = readStation(file, station);
        if (status == StationReadStatus::EndOfFile || status == StationReadStatus::EndInsideStation)
            return count;
        // Counted before the checks, so a rejected station is included, but one whose header the
        // end of file cuts off is not.
        ++count;
        if (status == StationReadStatus::ReadError || station.gridType < GRID_NONE ||
            station.gridType > GRID_WITH_INNER)
            return count;
        points->pointCount = 0;
        points->gridPointCount = 0;
        if (!readStationGrid(file, station, *points))
            return count;
    }
}

}  // namespace korvel
