#include "prep/GridPositions.hpp"

#include <cmath>
#include <numbers>

#include "common/PointSet.hpp"
#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "projection/Ellipsoid.hpp"
#include "projection/GridPlacement.hpp"
#include "run/StationReader.hpp"

namespace korvel::prep {

namespace {

// Newton steps that polish the closed-form inverse of the cone against the
// forward projection: each squares the error; the closed form is within a
// micrometre already.
constexpr int INVERSE_POLISH_STEPS = 3;
// Steps of the fixed-point iteration for the latitude from the cone's t:
// the error shrinks by e^2 (about 1/150) per step.
constexpr int LATITUDE_ITERATIONS = 12;
// Step of the numerical derivative of the projection, degrees (about 1 m).
constexpr double DERIVATIVE_STEP_DEGREES = 1.0e-5;

// A longitude, degrees, brought into -180..180.
double wrapLongitude(double longitude) {
    if (longitude > 180.0)
        return longitude - 360.0;
    if (longitude < -180.0)
        return longitude + 360.0;
    return longitude;
}

}  // namespace

StationPosition inverseLambertKm(double xKm, double yKm, double nearAngle,
                                 const LambertConformalConic& cone) {
    const double n = cone.cone().n;
    const double aF = cone.cone().aF;
    constexpr double E = LAMBERT_ECCENTRICITY;
    constexpr double DEG = LAMBERT_DEGREES_TO_RADIANS;
    // Closed form: rho and theta from x = -rho sin theta, y = -rho cos theta,
    // t from rho = aF t^n, and the latitude from t by the fixed-point iteration
    // phi = 90 - 2 atan(t ((1 - e sin phi) / (1 + e sin phi))^(e/2)).
    const double x = xKm * METRES_PER_KM;
    const double y = yKm * METRES_PER_KM;
    const double rho = std::hypot(x, y);
    // The cone's angle is known only up to full turns; the turn wanted is the
    // one nearest the angle given (a cone with n < 1 closes in less than a
    // full turn of longitude).
    constexpr double TURN = 2.0 * std::numbers::pi;
    double theta = std::atan2(-x, -y);
    theta += TURN * std::round((nearAngle - theta) / TURN);
    double longitude = LAMBERT_CENTRAL_MERIDIAN + theta / (n * DEG);
    const double t = std::pow(rho / aF, 1.0 / n);
    double latitude = 90.0 - 2.0 * std::atan(t) / DEG;
    for (int i = 0; i < LATITUDE_ITERATIONS; ++i) {
        const double s = std::sin(latitude * DEG);
        latitude =
            90.0 - 2.0 * std::atan(t * std::pow((1.0 - E * s) / (1.0 + E * s), E / 2.0)) / DEG;
    }
    // Newton steps on the program's own forward projection, so that projecting
    // the result gives (xKm, yKm) whatever the rounding of the held constants.
    for (int step = 0; step < INVERSE_POLISH_STEPS; ++step) {
        const PlanePosition p = lambertKm(cone, latitude, longitude);
        const PlanePosition pLat = lambertKm(cone, latitude + DERIVATIVE_STEP_DEGREES, longitude);
        const PlanePosition pLon = lambertKm(cone, latitude, longitude + DERIVATIVE_STEP_DEGREES);
        const double a11 = (pLat.x - p.x) / DERIVATIVE_STEP_DEGREES;
        const double a21 = (pLat.y - p.y) / DERIVATIVE_STEP_DEGREES;
        const double a12 = (pLon.x - p.x) / DERIVATIVE_STEP_DEGREES;
        const double a22 = (pLon.y - p.y) / DERIVATIVE_STEP_DEGREES;
        const double det = a11 * a22 - a12 * a21;
        const double rx = xKm - p.x;
        const double ry = yKm - p.y;
        latitude += (a22 * rx - a12 * ry) / det;
        longitude += (a11 * ry - a21 * rx) / det;
    }
    return {latitude, longitude};
}

StationPosition positionOfLocal(const StationHeader& station, const StationFrame& frame,
                                double eastKm, double northKm, const LambertConformalConic& cone) {
    if (!frame.isGeographic()) {
        // The frame's offset of a point p is p f - x f, f the unit's km.
        const double f = KM_PER_UNIT[station.unitCode];
        return {(eastKm + station.x * f) / f, (northKm + station.y * f) / f};
    }
    // The frame turns the Lambert offset from the station by the cone's angle t
    // and divides it by the cone's scale k: east = (dx cos t - dy sin t) / k,
    // north = (dx sin t + dy cos t) / k. Its inverse turns by -t and
    // multiplies by k.
    const double c = std::cos(frame.rotation());
    const double s = std::sin(frame.rotation());
    const double dx = frame.scale() * (eastKm * c + northKm * s);
    const double dy = frame.scale() * (-eastKm * s + northKm * c);
    // The station's plane position is its projection with its own longitude,
    // around which the frame unrolls the cone.
    const StationPosition p =
        inverseLambertKm(frame.stationXkm() + dx, frame.stationYkm() + dy, frame.rotation(), cone);
    return {p.x, wrapLongitude(p.y)};
}

StationPosition unrotatedGridCorner(const StationHeader& station,
                                    const LambertConformalConic& cone) {
    StationHeader derived = station;
    derived.radiusKm = MIN_RADIUS_KM;
    const auto frame = StationFrame::forStation(derived, cone);
    if (!frame)
        return {station.x, station.y};
    return positionOfLocal(station, *frame, -GRID_CORNER_OFFSET_KM, GRID_CORNER_OFFSET_KM, cone);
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
    for (int k = 1; k <= count; ++k) {
        positions.push_back(positionOfLocal(station, *frame, points.x[k], points.y[k], cone));
    }
    return positions;
}

}  // namespace korvel::prep
