#include "prep/StationPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "run/StationReader.hpp"
#include "prep/DemWindows.hpp"

namespace korvel::prep {

namespace {

// The whole turn of longitude in a geographic raster's angular unit (360 for
// degrees); 0 for a projected raster, whose x does not turn.
double turnOf(const DemRaster& dem) {
    if (!dem.crs().IsGeographic())
        return 0.0;
    const double radiansPerUnit = dem.crs().GetAngularUnits(nullptr);
    if (!(radiansPerUnit > 0.0))
        return 0.0;
    // Rounded to a millionth: the unit's factor is itself rounded.
    return std::round(2.0 * std::numbers::pi / radiansPerUnit * 1.0e6) / 1.0e6;
}

bool insideDem(const DemRaster& dem, double x, double y) {
    double c = -1.0, r = -1.0;
    if (std::isfinite(x))
        dem.pixelOf(x, y, c, r);
    return c >= 0.0 && c <= dem.columns() && r >= 0.0 && r <= dem.rows();
}

// The turn of longitude that brings a station into the raster: none needed,
// or one turn either way on a geographic raster whose longitudes run past
// 180 degrees (0 to 360) or below -180. Nothing when it lies outside whatever
// the turn.
std::optional<double> shiftIntoDem(const StationPosition& p, const PositionMapping& mapping,
                                   const DemRaster& dem) {
    double x = p.x;
    double y = p.y;
    mapping.toDem(1, &x, &y);
    const double turn = turnOf(dem);
    for (const double shift : {0.0, turn, -turn}) {
        if (insideDem(dem, x + shift, y))
            return shift;
        if (turn == 0.0)
            break;
    }
    return std::nullopt;
}

}  // namespace

std::variant<std::vector<PreparedStation>, PrepFailure> placeStations(
    const StationTable& table, const PrepOptions& o, int unitCode, const PositionMapping& mapping,
    const DemRaster& dem) {
    const bool geographic = table.columns == PositionColumns::Geographic;
    std::vector<PreparedStation> stations;
    PrepFailure outside;
    for (const StationRow& row : table.rows) {
        PreparedStation s;
        s.row = row;
        s.position = geographic ? StationPosition{row.second, -row.first}
                                : StationPosition{row.first, row.second};
        s.radiusKm = std::clamp(row.radiusKm.value_or(o.radiusKm), MIN_RADIUS_KM, MAX_RADIUS_KM);
        s.reachKm = s.radiusKm * (1.0 + REACH_MARGIN_FRACTION) + REACH_MARGIN_KM;
        const auto shift = shiftIntoDem(s.position, mapping, dem);
        if (!shift) {
            outside.faults.push_back(whereIn(o.stationsPath, row.line) + "station '" + row.id +
                                     "' lies outside the DEM " + o.demPath);
            continue;
        }
        s.demShift = *shift;
        // The radius itself, without the margin, is what korvel gathers within.
        (void)windowAround(s.position, s.demShift, s.radiusKm, unitCode, mapping, dem,
                           &s.radiusBeyondDem);
        stations.push_back(std::move(s));
    }
    if (!outside.faults.empty())
        return outside;
    return stations;
}

}  // namespace korvel::prep
