// The anomaly columns of results.csv in a run from a station table with
// observed gravity: every term of the reduction (anomaly/GravityAnomaly.hpp)
// and the three anomalies, in mGal to six decimals (the terrain correction's
// zones are columns of every run from a DEM); and why a station has none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "prep/StationTable.hpp"

namespace korvel::demrun {

// The columns' names, in their order at the end of the table.
const std::vector<std::string>& anomalyColumnNames();

// What is known of a station for its anomaly.
struct AnomalyStation {
    double geodeticLatitudeDegrees = 0.0;  // NaN: not known
    std::optional<double> heightM;         // the elevation the run used; none: not known
    double rockDensity = 2.67;             // g/cm3
    // The terrain correction within the station's radius (computed stations)
    // and beyond it to the outer radius (none: not computed).
    std::optional<double> tcInnerMgal;
    std::optional<double> tcOuterMgal;
};

struct AnomalyCells {
    std::vector<std::string> fields;  // one a column, empty where not known
    // Why the station has no anomaly (without the program's prefix and the
    // station's name); empty when it has one, or when only the terrain's
    // columns are missing (a station not computed, told apart).
    std::string fault;
};

// The cells of a station with the table's gravity cell.
AnomalyCells anomalyCells(const prep::StationRow& row, const AnomalyStation& station);

}  // namespace korvel::demrun
