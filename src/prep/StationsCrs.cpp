/*
 * Works out which CRS a table's positions are in and carries positions over to WGS 84. Rereading x
 * and y as degrees and asking for the CRS give the user's choice the same precedence, so the two
 * cannot disagree. The conversion uses PositionMapping with WGS 84 in the place of the DEM's CRS.
 */
#include "prep/StationsCrs.hpp"

#include <cmath>
#include <memory>

#include "prep/PositionMapping.hpp"

namespace korvel::prep {

namespace {

bool ownCrs(const StationTable& table, OGRSpatialReference& crs) {
    return !table.crsWkt.empty() && crs.importFromWkt(table.crsWkt.c_str()) == OGRERR_NONE;
}

}  // namespace

std::optional<TableError> readGeographicWhereTheCrsIs(StationTable& table,
                                                      const std::optional<std::string>& userCrs) {
    OGRSpatialReference crs;
    // A user CRS that fails to parse does not fall back to the table's own; the table is then left
    // as it is.
    const bool known = userCrs ? crs.SetFromUserInput(userCrs->c_str()) == OGRERR_NONE
                               : ownCrs(table, crs);
    if (known && crs.IsGeographic())
        return asGeographic(table);
    return std::nullopt;
}

bool stationsCrsOf(const StationTable& table, const std::optional<std::string>& userCrs,
                   const OGRSpatialReference& demCrs, OGRSpatialReference& crs) {
    if (userCrs)
        return crs.SetFromUserInput(userCrs->c_str()) == OGRERR_NONE;
    // A table CRS that cannot be imported gives false here, not the defaults below.
    if (!table.crsWkt.empty())
        return ownCrs(table, crs);
    if (table.columns == PositionColumns::Geographic)
        crs.SetWellKnownGeogCS("WGS84");
    else
        crs = demCrs;
    return true;
}

std::variant<std::vector<std::optional<Wgs84Place>>, std::string> wgs84PlacesOf(
    const std::vector<std::pair<double, double>>& positions, const OGRSpatialReference& crs,
    int unitCode) {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    auto mappingOrError = PositionMapping::create(crs, unitCode, wgs84);
    if (auto* e = std::get_if<std::string>(&mappingOrError))
        return *e;
    const PositionMapping& mapping = *std::get<std::unique_ptr<PositionMapping>>(mappingOrError);
    std::vector<double> x, y;
    for (const auto& [px, py] : positions) {
        x.push_back(px);
        y.push_back(py);
    }
    // The mapping overwrites its arrays, hence the copies.
    mapping.toDem(x.size(), x.data(), y.data());
    std::vector<std::optional<Wgs84Place>> places;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A failed position still gets an entry, so places[i] always belongs to positions[i].
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            places.push_back(Wgs84Place{x[i], y[i]});
        else
            places.emplace_back();
    }
    return places;
}

}  // namespace korvel::prep
