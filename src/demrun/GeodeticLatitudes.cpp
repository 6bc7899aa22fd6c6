#include "demrun/GeodeticLatitudes.hpp"

#include <limits>
#include <memory>
#include <variant>

#include "common/Units.hpp"
#include "prep/PositionMapping.hpp"

namespace korvel::demrun {

std::vector<double> geodeticLatitudes(const prep::StationTable& table,
                                      const OGRSpatialReference& stationsCrs, int unitCode) {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    auto mappingOrError = prep::PositionMapping::create(stationsCrs, unitCode, wgs84);
    if (std::holds_alternative<std::string>(mappingOrError))
        return {};
    const prep::PositionMapping& mapping =
        *std::get<std::unique_ptr<prep::PositionMapping>>(mappingOrError);
    // The positions in the station file's terms: latitude and longitude
    // positive west, or x and y.
    const bool geographic = unitCode == UNIT_GEOGRAPHIC;
    std::vector<double> x, y;
    x.reserve(table.rows.size());
    y.reserve(table.rows.size());
    for (const prep::StationRow& row : table.rows) {
        x.push_back(geographic ? row.second : row.first);
        y.push_back(geographic ? 0.0 - row.first : row.second);
    }
    // To longitude and latitude of WGS 84 (GIS order); NaN where it fails.
    mapping.toDem(x.size(), x.data(), y.data());
    return y;
}

}  // namespace korvel::demrun
