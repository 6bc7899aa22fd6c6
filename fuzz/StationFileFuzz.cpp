// Fuzz target: the station file reader on an arbitrary file, station after
// station as the run reads it: readStation, checkStation, deriveStation,
// readStationGrid and, for a grid, placeGrid.
//
// Checks: a station that passes the checks has its codes in range and
// derives a radius of 0.5-50 km, a bin count of 1-51 and finite plane
// positions; a grid reads 144 or 384 finite elevations, and a grid that is
// placed gives finite points within reach of the station.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.hpp"
#include "common/PointSet.hpp"
#include "common/StationHeader.hpp"
#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "projection/GridPlacement.hpp"
#include "projection/LambertConformalConic.hpp"
#include "run/StationReader.hpp"

namespace {

using korvel::PointSet;
using korvel::StationHeader;

// Largest distance of a grid point from the station, km: the corner lies
// at most 3.94 km away and the grid is symmetric about the station.
constexpr double GRID_REACH_KM = 3.94 + 0.01;

void checkDerived(const StationHeader& station) {
    FUZZ_CHECK(station.gridType >= korvel::GRID_NONE &&
               station.gridType <= korvel::GRID_WITH_INNER);
    FUZZ_CHECK(station.unitCode >= 1 && station.unitCode <= 6);
    FUZZ_CHECK(station.elevationUnitCode >= 1 && station.elevationUnitCode <= 2);
    FUZZ_CHECK(station.radiusKm >= korvel::MIN_RADIUS_KM &&
               station.radiusKm <= korvel::MAX_RADIUS_KM);
    FUZZ_CHECK(station.binCount >= 1 && station.binCount <= 51);
    FUZZ_CHECK(std::isfinite(station.elevationKm));
    FUZZ_CHECK(std::isfinite(station.stationXkm));
    FUZZ_CHECK(std::isfinite(station.stationYkm));
}

void checkPlacedGrid(const PointSet& points) {
    for (int k = 1; k <= points.pointCount; ++k) {
        FUZZ_CHECK(std::isfinite(points.x[k]) && std::isfinite(points.y[k]) &&
                   std::isfinite(points.z[k]));
        FUZZ_CHECK(std::hypot(points.x[k], points.y[k]) <= GRID_REACH_KM);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvel::StringLineSource file(std::string(reinterpret_cast<const char*>(data), size));
    const korvel::LambertConformalConic cone;
    for (;;) {
        StationHeader station;
        if (korvel::readStation(file, station) != korvel::StationReadStatus::Station)
            break;
        FUZZ_CHECK(station.stationId.size() == static_cast<std::size_t>(korvel::STATION_ID_LENGTH));
        FUZZ_CHECK(std::isfinite(station.x) && std::isfinite(station.y) &&
                   std::isfinite(station.elevation) && std::isfinite(station.maxRadius) &&
                   std::isfinite(station.gridX) && std::isfinite(station.gridY));
        if (!korvel::checkStation(station))
            break;  // the run stops at a bad header
        const std::optional<korvel::StationFrame> frame = korvel::deriveStation(station, cone);
        if (!frame)
            break;  // a station that cannot be placed stops the run
        checkDerived(station);

        PointSet points;
        if (!korvel::readStationGrid(file, station, points))
            break;  // the run stops
        const int expected = station.gridType == korvel::GRID_OUTER        ? 144
                             : station.gridType == korvel::GRID_WITH_INNER ? 384
                                                                           : 0;
        FUZZ_CHECK(points.pointCount == expected && points.gridPointCount == expected);
        for (int k = 1; k <= points.pointCount; ++k)
            FUZZ_CHECK(std::isfinite(points.z[k]));
        if (expected == 0)
            continue;

        if (korvel::placeGrid(station, points, *frame) != korvel::GridPlacement::Placed)
            continue;  // an error page, then the next station
        FUZZ_CHECK(points.pointCount == expected);
        checkPlacedGrid(points);
    }
    return 0;
}
