#include "run/StationReader.hpp"

#include <cmath>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "common/FixedFieldReader.hpp"
#include "common/FreeFormatReader.hpp"
#include "common/Units.hpp"
#include "projection/GridPlacement.hpp"

namespace korvel {

namespace {

// Fields per grid line (12F6.0).
constexpr int GRID_FIELDS_PER_LINE = 12;
// Columns per grid field (F6.0).
constexpr int GRID_FIELD_WIDTH = 6;
// Implied decimals of a grid field without a decimal point (F6.0: none).
constexpr int GRID_FIELD_DECIMALS = 0;
// Grid lines of grid type 1 and of grid type 2.
constexpr int GRID_OUTER_LINES = 12;
constexpr int GRID_WITH_INNER_LINES = 32;
static_assert(GRID_OUTER_LINES * GRID_FIELDS_PER_LINE == GRID_OUTER_POINT_COUNT);
static_assert(GRID_WITH_INNER_LINES * GRID_FIELDS_PER_LINE == GRID_WITH_INNER_POINT_COUNT);

// The status of a station whose identification line was read.
StationReadStatus fromReadStatus(ReadStatus status) {
    switch (status) {
        case ReadStatus::Ok:
            return StationReadStatus::Station;
        case ReadStatus::EndOfFile:
            return StationReadStatus::EndInsideStation;
        case ReadStatus::Failure:
            break;
    }
    return StationReadStatus::ReadError;
}

bool isLatitude(double degrees) {
    return degrees >= -90.0 && degrees <= 90.0;
}
bool isLongitude(double degrees) {
    return degrees >= -180.0 && degrees <= 180.0;
}

}  // namespace

// The integer fields (unitCode, elevationUnitCode, gridType) are normally
// written as plain integers. One written with a decimal point and a zero
// fraction, such as 1.0, is accepted as that integer: the free-format reader
// takes a zero fraction as the integer, which is the friendlier reading of a
// station file written by hand or by another program. A real fraction (1.5)
// is a read failure, and so a ReadError.
StationReadStatus readStation(LineSource& file, StationHeader& station) {
    std::string line;
    const ReadStatus idStatus = file.nextLine(line);
    if (idStatus == ReadStatus::EndOfFile)
        return StationReadStatus::EndOfFile;
    if (idStatus != ReadStatus::Ok)
        return StationReadStatus::ReadError;
    line.resize(STATION_ID_LENGTH, ' ');  // A80: the first 80 characters, blank padded
    station.stationId = line;

    const std::array<FreeTarget, 6> record2 = {&station.x,         &station.y,
                                               &station.elevation, &station.maxRadius,
                                               &station.unitCode,  &station.elevationUnitCode};
    const ReadStatus status2 = readFreeFormat(file, record2);
    if (status2 != ReadStatus::Ok)
        return fromReadStatus(status2);

    const std::array<FreeTarget, 3> record3 = {&station.gridType, &station.gridX, &station.gridY};
    return fromReadStatus(readFreeFormat(file, record3));
}

bool checkStation(const StationHeader& station) {
    if (station.gridType < GRID_NONE || station.gridType > GRID_WITH_INNER)
        return false;
    if (station.unitCode < UNIT_METERS || station.unitCode > UNIT_YARDS)
        return false;
    if (station.elevationUnitCode < UNIT_METERS || station.elevationUnitCode > UNIT_FEET) {
        return false;
    }
    if (station.unitCode == UNIT_GEOGRAPHIC) {
        // Checked whatever the grid type: record 3 always carries a corner.
        if (!isLatitude(station.x) || !isLongitude(station.y) || !isLatitude(station.gridX) ||
            !isLongitude(station.gridY)) {
            return false;
        }
    }
    return true;
}

std::optional<StationFrame> deriveStation(StationHeader& station,
                                          const LambertConformalConic& cone) {
    // Geographic stations give their radius in kilometres.
    station.radiusKm = station.maxRadius;
    if (station.unitCode != UNIT_GEOGRAPHIC) {
        station.radiusKm = station.maxRadius * KM_PER_UNIT[station.unitCode];
    }
    if (station.radiusKm < MIN_RADIUS_KM)
        station.radiusKm = MIN_RADIUS_KM;
    if (station.radiusKm > MAX_RADIUS_KM)
        station.radiusKm = MAX_RADIUS_KM;

    // One histogram bin per started kilometre of radius.
    station.binCount = static_cast<std::int32_t>(station.radiusKm) + 1;

    station.elevationKm = station.elevation * KM_PER_UNIT[station.elevationUnitCode];

    std::optional<StationFrame> frame = StationFrame::forStation(station, cone);
    if (frame) {
        station.stationXkm = frame->stationXkm();
        station.stationYkm = frame->stationYkm();
    }
    return frame;
}

bool readStationGrid(LineSource& file, const StationHeader& station, PointSet& points) {
    int lines = 0;
    if (station.gridType == GRID_OUTER) {
        lines = GRID_OUTER_LINES;
    } else if (station.gridType == GRID_WITH_INNER) {
        lines = GRID_WITH_INNER_LINES;
    } else {
        return true;
    }

    std::string line;
    for (int r = 1; r <= lines; ++r) {
        if (file.nextLine(line) != ReadStatus::Ok)
            return false;
        // Line r holds elements 12(r-1)+1 to 12r.
        const std::span<double> row(&points.z[GRID_FIELDS_PER_LINE * (r - 1) + 1],
                                    GRID_FIELDS_PER_LINE);
        if (!readFixedFields(line, GRID_FIELD_WIDTH, GRID_FIELD_DECIMALS, row))
            return false;
    }
    points.pointCount = lines * GRID_FIELDS_PER_LINE;
    points.gridPointCount = points.pointCount;
    return true;
}

}  // namespace korvel
