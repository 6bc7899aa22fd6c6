/*
 * Gives the stations their elevations, header records and grid lines by sampling the DEM, and then
 * decides what happens to those whose grid it cannot fill. The first pass settles one station at a
 * time and keeps two outcomes apart: a fault ends the whole pass, while an unfilled grid only adds
 * the station's index to a list. The second pass takes that list and stops, rewrites the stations
 * without a grid or drops them. It relies on the indices being ascending and on the station vector
 * not having changed in between.
 */
#include "prep/StationGrids.hpp"

#include <cmath>

#include "prep/DemWindows.hpp"
#include "prep/GridPositions.hpp"
#include "prep/RunFiles.hpp"

namespace korvel::prep {

namespace {

std::string nameOf(const PrepOptions& o, const PreparedStation& s) {
    return whereIn(o.stationsPath, s.row.line) + "station '" + s.row.id + "'";
}

// The station's record as written to the station file, with this grid type.
StationRecord recordOf(const PreparedStation& s, const PrepOptions& o, int unitCode,
                       int gridType) {
    // The corner is not set here, so a caller asking for a grid type other than 0 has to fill it
    // in. The elevation is whatever the station holds at the time of the call.
    StationRecord record;
    record.id = s.row.id;
    record.position = s.position;
    record.elevation = s.elevation;
    record.radiusKm = s.radiusKm;
    record.unitCode = unitCode;
    record.elevationUnitCode = o.elevationUnitCode;
    record.gridType = gridType;
    return record;
}

// The station's elevation: the table's, or the DEM's at its position (read
// around it); the fault when there is none or the DEM cannot be read.
std::optional<PrepFailure> settleElevation(PreparedStation& s, const PrepOptions& o,
                                           const PositionMapping& mapping, DemRaster& dem) {
    std::vector<double> xs{s.position.x}, ys{s.position.y};
    // Converts the coordinates in place: from here on xs and ys are in the DEM's CRS, not in the
    // station's units.
    toDem(mapping, s.demShift, 1, xs.data(), ys.data());
    std::string message;
    // The window is read before the table's elevation is considered, so a DEM that cannot be read
    // is a fault here even for a station that brings its own elevation.
    if (!dem.readWindow(windowOfSamples(xs, ys, dem), nullptr, nullptr, message))
        return failure(o.demPath + ": " + message);
    if (s.row.elevation) {
        s.elevation = *s.row.elevation;
        return std::nullopt;
    }
    // The interpolation is asked only for a finite coordinate; a position that did not convert to
    // one counts as having no value.
    const auto z = std::isfinite(xs[0]) ? dem.bilinear(xs[0], ys[0]) : std::nullopt;
    if (!z)
        return failure(nameOf(o, s) + " has no elevation and the DEM holds no value at its position");
    s.elevation = *z;
    // Set only on this path, so the flag tells an elevation sampled from the DEM from one given in
    // the table.
    s.elevationFromDem = true;
    return std::nullopt;
}

// The DEM's bilinear elevations at the positions (in the station's units),
// read around them; nothing when one lies beyond the DEM or on cells without
// data.
std::variant<std::optional<std::vector<double>>, PrepFailure> elevationsAt(
    const std::vector<StationPosition>& positions, const PreparedStation& s,
    const PrepOptions& o, const PositionMapping& mapping, DemRaster& dem) {
    std::vector<double> xs, ys;
    for (const StationPosition& p : positions) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    toDem(mapping, s.demShift, xs.size(), xs.data(), ys.data());
    std::string message;
    // One window covers all samples of the grid, so it must be read before the loop below
    // interpolates in it.
    if (!dem.readWindow(windowOfSamples(xs, ys, dem), nullptr, nullptr, message))
        return failure(o.demPath + ": " + message);
    std::vector<double> elevations;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const auto z = std::isfinite(xs[k]) ? dem.bilinear(xs[k], ys[k]) : std::nullopt;
        // A single missing sample gives up the whole grid. The empty optional is not a failure: it
        // lets the caller list the station as a bad grid, whereas the PrepFailure above ends the
        // run.
        if (!z)
            return std::optional<std::vector<double>>();
        elevations.push_back(*z);
    }
    return std::optional<std::vector<double>>(std::move(elevations));
}

// Settles one station's elevation, header and grid lines; true when its grid
// is one the DEM does not hold.
std::variant<bool, PrepFailure> sampleStation(PreparedStation& s, const PrepOptions& o,
                                              int unitCode, const PositionMapping& mapping,
                                              DemRaster& dem, const LambertConformalConic& cone) {
    StationRecord record = recordOf(s, o, unitCode, o.gridType);
    if (o.gridType != 0) {
        StationHeader h;
        h.x = s.position.x;
        h.y = s.position.y;
        h.unitCode = unitCode;
        record.corner = unrotatedGridCorner(h, cone);
    }
    // The station first, then its grid's points, in the DEM's CRS.
    if (auto fault = settleElevation(s, o, mapping, dem))
        return *fault;
    // The record was filled before the elevation was settled, so it has to be updated before the
    // header is formatted from it.
    record.elevation = s.elevation;
    s.header = formatStationHeader(record);
    // The sample positions are worked out from the formatted header text, not from the record, so
    // they reflect the rounding of the written numbers. The check covers stations without a grid
    // too, as it comes before the test for grid type 0.
    const auto positions = gridSamplePositions(s.header, cone);
    if (!positions)
        return failure(nameOf(o, s) + ": korvel would not accept its record or its grid");
    if (o.gridType == 0)
        return false;
    auto elevationsOrFault = elevationsAt(*positions, s, o, mapping, dem);
    if (auto* fault = std::get_if<PrepFailure>(&elevationsOrFault))
        return *fault;
    const auto& elevations = std::get<std::optional<std::vector<double>>>(elevationsOrFault);
    // The header is already set by now, but the grid lines are not; settleBadGrids has to deal
    // with the station before it is written.
    if (!elevations)
        return true;
    const auto lines = formatGridLines(*elevations);
    if (!lines)
        return failure(nameOf(o, s) + ": a grid elevation does not fit in six columns");
    s.gridLines = *lines;
    return false;
}

}  // namespace

std::variant<std::vector<std::size_t>, PrepFailure> sampleGrids(
    std::vector<PreparedStation>& stations, const PrepOptions& o, int unitCode,
    const PositionMapping& mapping, DemRaster& dem) {
    const LambertConformalConic cone;
    std::vector<std::size_t> badGrids;
    for (std::size_t index = 0; index < stations.size(); ++index) {
        auto badOrFault = sampleStation(stations[index], o, unitCode, mapping, dem, cone);
        if (auto* fault = std::get_if<PrepFailure>(&badOrFault))
            return *fault;
        // Indices are added in loop order, which makes them ascending and free of duplicates, as
        // settleBadGrids needs.
        if (std::get<bool>(badOrFault))
            badGrids.push_back(index);
    }
    return badGrids;
}

std::optional<PrepFailure> settleBadGrids(std::vector<PreparedStation>& stations,
                                          const std::vector<std::size_t>& badGrids,
                                          const PrepOptions& o, int unitCode,
                                          PrepReporter& reporter) {
    if (badGrids.empty())
        return std::nullopt;
    auto name = [&](std::size_t i) {
        return nameOf(o, stations[i]) +
               ": its grid reaches beyond the DEM or onto cells without data";
    };
    if (o.onBadGrid == BadGrid::Stop) {
        PrepFailure stop;
        // Handles all but the last station, which alone carries the advice on what to do, so that
        // it appears once at the end. Writing k + 1 < size() avoids subtracting from an unsigned
        // size.
        for (std::size_t k = 0; k + 1 < badGrids.size(); ++k)
            stop.faults.push_back(name(badGrids[k]));
        stop.faults.push_back(name(badGrids.back()) +
                              " (a larger DEM, --grid 0, or --on-bad-grid skip or no-grid)");
        return stop;
    }
    for (std::size_t i : badGrids) {
        reporter.warning(name(i) + (o.onBadGrid == BadGrid::Skip
                                        ? "; left out (--on-bad-grid skip)"
                                        : "; written without a grid (--on-bad-grid no-grid)"));
    }
    if (o.onBadGrid == BadGrid::NoGrid) {
        // korvel then takes the station's inner terrain from the elevation
        // file alone.
        for (std::size_t i : badGrids) {
            // The header is formatted anew because it states the grid type; clearing the lines
            // alone would leave a header announcing a grid. The elevation settled earlier is kept.
            stations[i].header = formatStationHeader(recordOf(stations[i], o, unitCode, 0));
            stations[i].gridLines.clear();
        }
        return std::nullopt;
    }
    std::vector<PreparedStation> kept;
    // Walks both lists together, with k moving on only at a match. With five stations and badGrids
    // {1, 3}, stations 0, 2 and 4 are kept. An index out of order or repeated would block k, and
    // the later bad stations would be kept.
    for (std::size_t i = 0, k = 0; i < stations.size(); ++i) {
        if (k < badGrids.size() && badGrids[k] == i)
            ++k;
        else
            kept.push_back(std::move(stations[i]));
    }
    // From here the indices in badGrids no longer fit the vector.
    stations = std::move(kept);
    if (stations.empty())
        return failure(o.stationsPath + ": no station is left to write");
    // The tile count has to be checked against what is left: with 5 stations, 2 of them skipped,
    // --tiles 4 fails because only 3 remain.
    if (o.tiles > static_cast<int>(stations.size()))
        return failure("--tiles " + std::to_string(o.tiles) + " asks for more tiles than the " +
                       std::to_string(stations.size()) + " stations left of " + o.stationsPath);
    return std::nullopt;
}

}  // namespace korvel::prep
