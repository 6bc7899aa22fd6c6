#include "GridPositions.hpp"

#include <cmath>

#include "Ellipsoid.hpp"
#include "GridPlacement.hpp"
#include "PointSet.hpp"
#include "StationReader.hpp"
#include "StringLineSource.hpp"
#include "Units.hpp"

namespace korvel::prep {

namespace {

// Metres per km of the Lambert plane's positions.
constexpr double METRES_PER_KM_LAMBERT = 1000.0;
// Newton steps that polish the closed-form inverse of the cone against the
// forward projection: each squares the error, two leave it below 1e-9 m.
constexpr int INVERSE_POLISH_STEPS = 3;
// Latitude step of the numerical derivative of the projection, degrees (about 1 m).
constexpr double DERIVATIVE_STEP_DEGREES = 1.0e-5;

PlanePosition lambertKm(double latitude, double longitudeWest, LambertConformalConic& cone) {
    const PlanePosition m = cone.geographicToLambert(
        latitude, longitudeWest, LAMBERT_CENTRAL_MERIDIAN, LAMBERT_PARALLEL_1, LAMBERT_PARALLEL_2);
    return {m.x / METRES_PER_KM_LAMBERT, m.y / METRES_PER_KM_LAMBERT};
}

// The station's local frame for a geographic station: its Lambert position
// in km, the cone's angle at the station (rad, positive west of the central
// meridian) and the cone's point scale factor there.
struct GeographicFrame {
    PlanePosition stationKm;
    double rotation;
    double scale;
};

GeographicFrame geographicFrame(const StationHeader& station, LambertConformalConic& cone) {
    GeographicFrame f{};
    f.stationKm = lambertKm(station.x, station.y, cone);
    const double n = cone.cone().n;
    const double aF = cone.cone().aF;
    constexpr double A = LAMBERT_SEMI_MAJOR_AXIS;
    constexpr double B = LAMBERT_SEMI_MINOR_AXIS;
    constexpr double E = LAMBERT_ECCENTRICITY;
    constexpr double DEG = LAMBERT_DEGREES_TO_RADIANS;
    f.rotation = (station.y - LAMBERT_CENTRAL_MERIDIAN) * DEG * n;
    // k = n rho W / (a^2 cos phi), with rho = aF t^n and W = sqrt(a^2 cos^2 + b^2 sin^2).
    const double r = station.x * DEG;
    const double s = std::sin(r);
    const double c = std::cos(r);
    const double t =
        std::tan((90.0 - station.x) * DEG * 0.5) * std::pow((1.0 + E * s) / (1.0 - E * s), E / 2.0);
    const double rho = aF * std::pow(t, n);
    const double w = std::sqrt(A * A * c * c + B * B * s * s);
    f.scale = n * rho * w / (A * A * c);
    return f;
}

}  // namespace

StationPosition inverseLambertKm(double xKm, double yKm, LambertConformalConic& cone) {
    // Make sure the cone is built before its constants are read.
    (void)lambertKm(49.0, LAMBERT_CENTRAL_MERIDIAN, cone);
    const double n = cone.cone().n;
    const double aF = cone.cone().aF;
    constexpr double E = LAMBERT_ECCENTRICITY;
    constexpr double DEG = LAMBERT_DEGREES_TO_RADIANS;
    // Closed form: rho and theta from x = -rho sin theta, y = -rho cos theta,
    // t from rho = aF t^n, and the latitude from t by the fixed-point iteration
    // phi = 90 - 2 atan(t ((1 - e sin phi) / (1 + e sin phi))^(e/2)).
    const double x = xKm * METRES_PER_KM_LAMBERT;
    const double y = yKm * METRES_PER_KM_LAMBERT;
    const double rho = std::hypot(x, y);
    const double theta = std::atan2(-x, -y);
    double longitude = LAMBERT_CENTRAL_MERIDIAN + theta / (n * DEG);
    const double t = std::pow(rho / aF, 1.0 / n);
    double latitude = 90.0 - 2.0 * std::atan(t) / DEG;
    for (int i = 0; i < 20; ++i) {
        const double s = std::sin(latitude * DEG);
        latitude =
            90.0 - 2.0 * std::atan(t * std::pow((1.0 - E * s) / (1.0 + E * s), E / 2.0)) / DEG;
    }
    // Newton steps on the program's own forward projection, so that projecting
    // the result gives (xKm, yKm) whatever the rounding of the held constants.
    for (int step = 0; step < INVERSE_POLISH_STEPS; ++step) {
        const PlanePosition p = lambertKm(latitude, longitude, cone);
        const PlanePosition pLat = lambertKm(latitude + DERIVATIVE_STEP_DEGREES, longitude, cone);
        const PlanePosition pLon = lambertKm(latitude, longitude + DERIVATIVE_STEP_DEGREES, cone);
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

StationPosition positionOfLocal(const StationHeader& station, double eastKm, double northKm,
                                LambertConformalConic& cone) {
    if (station.unitCode != UNIT_GEOGRAPHIC) {
        // korvel's local offset of a point p is p f - x f, f the unit's km.
        const double f = KM_PER_UNIT[station.unitCode];
        return {(eastKm + station.x * f) / f, (northKm + station.y * f) / f};
    }
    // The local frame is the Lambert offset turned by the cone's angle t and
    // divided by its scale k: east = (dx cos t - dy sin t) / k, north =
    // (dx sin t + dy cos t) / k. Its inverse turns by -t and multiplies by k.
    const GeographicFrame f = geographicFrame(station, cone);
    const double c = std::cos(f.rotation);
    const double s = std::sin(f.rotation);
    const double dx = f.scale * (eastKm * c + northKm * s);
    const double dy = f.scale * (-eastKm * s + northKm * c);
    return inverseLambertKm(f.stationKm.x + dx, f.stationKm.y + dy, cone);
}

PlanePosition localOfPosition(const StationHeader& station, const StationPosition& position,
                              LambertConformalConic& cone) {
    if (station.unitCode != UNIT_GEOGRAPHIC) {
        const double f = KM_PER_UNIT[station.unitCode];
        return {position.x * f - station.x * f, position.y * f - station.y * f};
    }
    const GeographicFrame f = geographicFrame(station, cone);
    const PlanePosition p = lambertKm(position.x, position.y, cone);
    const double dx = p.x - f.stationKm.x;
    const double dy = p.y - f.stationKm.y;
    const double c = std::cos(f.rotation);
    const double s = std::sin(f.rotation);
    return {(dx * c - dy * s) / f.scale, (dx * s + dy * c) / f.scale};
}

StationPosition unrotatedGridCorner(const StationHeader& station, LambertConformalConic& cone) {
    return positionOfLocal(station, -GRID_CORNER_OFFSET_KM, GRID_CORNER_OFFSET_KM, cone);
}

std::optional<std::vector<StationPosition>> gridSamplePositions(const std::string& record,
                                                                LambertConformalConic& cone) {
    // The record as korvel reads it.
    StringLineSource source(record);
    StationHeader station;
    if (readStation(source, station) != StationReadStatus::Station || !checkStation(station))
        return std::nullopt;
    StationHeader derived = station;
    if (!deriveStation(derived, cone))
        return std::nullopt;
    if (derived.gridType != GRID_OUTER && derived.gridType != GRID_WITH_INNER)
        return std::vector<StationPosition>{};

    // The grid as korvel places it, in km east and north of the station. A
    // geographic station's grid lies in its local frame, the station at the
    // origin and the corner where it lies on the ground.
    StationHeader placed = derived;
    if (station.unitCode == UNIT_GEOGRAPHIC) {
        const PlanePosition corner = localOfPosition(station, {station.gridX, station.gridY}, cone);
        placed.unitCode = UNIT_KILOMETERS;
        placed.x = 0.0;
        placed.y = 0.0;
        placed.gridX = corner.x;
        placed.gridY = corner.y;
        placed.stationXkm = 0.0;
        placed.stationYkm = 0.0;
    }
    PointSet points;
    placeGrid(placed, points, cone);
    if (placed.gridType != derived.gridType)
        return std::nullopt;

    const int count =
        derived.gridType == GRID_OUTER ? GRID_OUTER_POINT_COUNT : GRID_WITH_INNER_POINT_COUNT;
    std::vector<StationPosition> positions;
    positions.reserve(count);
    for (int k = 1; k <= count; ++k) {
        positions.push_back(positionOfLocal(station, points.x[k], points.y[k], cone));
    }
    return positions;
}

}  // namespace korvel::prep
