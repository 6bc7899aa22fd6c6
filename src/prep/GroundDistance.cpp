/*
 * Measures and shifts positions in kilometres, treating the ground as locally flat. In geographic
 * units x is latitude and y is longitude counted positive to the west; otherwise x runs east and y
 * north. The functions share this sign convention, and changing it in one alone would mirror east
 * and west between them.
 */
#include "prep/GroundDistance.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/Units.hpp"
#include "prep/PositionMapping.hpp"

namespace korvel::prep {

namespace {

// Ground km per degree of latitude on the sphere.
constexpr double KM_PER_DEGREE = EARTH_RADIUS_KM * std::numbers::pi / 180.0;

}  // namespace

double groundDistanceKm(const StationPosition& a, const StationPosition& b, int unitCode) {
    if (unitCode != UNIT_GEOGRAPHIC) {
        return std::hypot(a.x - b.x, a.y - b.y) * metresPerUnit(unitCode) / 1000.0;
    }
    double dLon = a.y - b.y;
    // Takes the short way round: 179 and -179 differ by 358, which becomes -2.
    if (dLon > 180.0)
        dLon -= 360.0;
    if (dLon < -180.0)
        dLon += 360.0;
    // The cosine is taken at b, so swapping points of different latitude changes the result.
    const double east = dLon * KM_PER_DEGREE * std::cos(b.x * std::numbers::pi / 180.0);
    const double north = (a.x - b.x) * KM_PER_DEGREE;
    return std::hypot(east, north);
}

StationPosition offsetBy(const StationPosition& p, double eastKm, double northKm, int unitCode) {
    if (unitCode != UNIT_GEOGRAPHIC) {
        const double unitsPerKm = 1000.0 / metresPerUnit(unitCode);
        return {p.x + eastKm * unitsPerKm, p.y + northKm * unitsPerKm};
    }
    const double latitude = std::clamp(p.x + northKm / KM_PER_DEGREE, -89.999, 89.999);
    // The floor keeps the division below finite near a pole. The longitude returned is not wrapped
    // and may pass 180.
    const double c = std::max(std::cos(p.x * std::numbers::pi / 180.0), 1.0e-3);
    return {latitude, p.y - eastKm / (KM_PER_DEGREE * c)};
}

std::vector<GroundPoint> groundPointsOf(const std::vector<PreparedStation>& stations,
                                        int unitCode) {
    std::vector<GroundPoint> ground;
    for (const PreparedStation& s : stations) {
        const StationPosition origin = stations.front().position;
        if (unitCode == UNIT_GEOGRAPHIC) {
            // Sharing the origin's latitude leaves only the east part. With the origin at y = 20,
            // a station at y = 21 lies west, so e is negative.
            const StationPosition east{origin.x, s.position.y};
            const double e =
                groundDistanceKm(east, origin, unitCode) * (s.position.y > origin.y ? -1.0 : 1.0);
            const double n = (s.position.x - origin.x) * EARTH_RADIUS_KM * std::numbers::pi / 180.0;
            ground.push_back({e, n});
        } else {
            // Projected points keep their own zero, while geographic ones count from the first
            // station.
            const double f = metresPerUnit(unitCode) / 1000.0;
            ground.push_back({s.position.x * f, s.position.y * f});
        }
    }
    return ground;
}

}  // namespace korvel::prep
