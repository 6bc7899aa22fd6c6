/*
 * Turns a station record into the positions of its grid points by reading, checking, deriving and
 * placing it in that order, each step needing the one before. The station's frame then converts
 * the placed kilometres back to station units.
 */
#include "prep/GridPositions.hpp"

#include "common/PointSet.hpp"
#include "common/StringLineSource.hpp"
#include "projection/GridPlacement.hpp"
#include "run/StationReader.hpp"

namespace korvel::prep {

StationPosition unrotatedGridCorner(const StationHeader& station,
                                    const LambertConformalConic& cone) {
    StationHeader derived = station;
    derived.radiusKm = MIN_RADIUS_KM;
    const auto frame = StationFrame::forStation(derived, cone);
    // Without a frame the station's own position stands in for the corner.
    if (!frame)
        return {station.x, station.y};
    return frame->positionOfLocal(-GRID_CORNER_OFFSET_KM, GRID_CORNER_OFFSET_KM);
}

std::optional<std::vector<StationPosition>> gridSamplePositions(const std::string& record,
                                                                const LambertConformalConic& cone) {
    // The record as korvel reads it, checks it and derives its frame.
    StringLineSource source(record);
    StationHeader station;
    if (readStation(source, station) != StationReadStatus::Station || !checkStation(station))
        return std::nullopt;
    StationHeader derived = station;
    const auto frame = deriveStation(derived, cone);
    if (!frame)
        return std::nullopt;
    // An empty list means a station that passed the checks but has no grid to sample; nullopt
    // means that a step refused it.
    if (derived.gridType != GRID_OUTER && derived.gridType != GRID_WITH_INNER)
        return std::vector<StationPosition>{};

    // The grid as korvel places it, in km east and north of the station.
    PointSet points;
    if (placeGrid(derived, points, *frame) != GridPlacement::Placed)
        return std::nullopt;

    const int count =
        derived.gridType == GRID_OUTER ? GRID_OUTER_POINT_COUNT : GRID_WITH_INNER_POINT_COUNT;
    std::vector<StationPosition> positions;
    positions.reserve(count);
    // Placed points are numbered from 1, so point k lands at index k - 1 of the result.
    for (int k = 1; k <= count; ++k) {
        positions.push_back(frame->positionOfLocal(points.x[k], points.y[k]));
    }
    return positions;
}

}  // namespace korvel::prep
