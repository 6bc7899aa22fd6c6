#include "demrun/DemNodeFrame.hpp"

#include <cmath>
#include <limits>

namespace korvel::demrun {

void DemNodeFrame::place(std::int64_t column, std::int64_t row, double& eastKm,
                         double& northKm) const {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = x;
    // Rasters have fewer than 2^31 rows and columns; nodes beyond them are
    // only ever a window's margin.
    constexpr std::int64_t LIMIT = 2000000000;
    if (std::abs(column) < LIMIT && std::abs(row) < LIMIT) {
        dem_.cellCentre(static_cast<int>(row), static_cast<int>(column), x, y);
        x -= shift_;
        mapping_.toStations(1, &x, &y);
    }
    const PlanePosition p = frame_.localOf(x, y);
    eastKm = p.x;
    northKm = p.y;
}

}  // namespace korvel::demrun
