#include "projection/StationFrame.hpp"

#include <cmath>

#include "common/Units.hpp"

namespace korvel {

namespace {

// Newton steps that polish the cone's closed-form inverse against lambertKm:
// each squares the error; the closed form is within a micrometre already.
constexpr int INVERSE_POLISH_STEPS = 3;
// Step of the numerical derivative of the projection, degrees (about 1 m).
constexpr double DERIVATIVE_STEP_DEGREES = 1.0e-5;

// A longitude, degrees, brought into -180..180.
double wrapLongitude(double longitude) {
    if (longitude > StationFrame::HALF_TURN_DEGREES)
        return longitude - StationFrame::FULL_TURN_DEGREES;
    if (longitude < -StationFrame::HALF_TURN_DEGREES)
        return longitude + StationFrame::FULL_TURN_DEGREES;
    return longitude;
}

}  // namespace

PlanePosition lambertKm(const LambertConformalConic& cone, double latitude, double longitude) {
    const PlanePosition plane =
        cone.geographicToLambert(latitude, longitude, LAMBERT_CENTRAL_MERIDIAN);
    return {plane.x / METRES_PER_KM, plane.y / METRES_PER_KM};
}

GeographicPosition geographicOfLambertKm(const LambertConformalConic& cone, double xKm,
                                         double yKm, double nearAngle) {
    const GeographicPosition start = cone.lambertToGeographic(
        xKm * METRES_PER_KM, yKm * METRES_PER_KM, LAMBERT_CENTRAL_MERIDIAN, nearAngle);
    double latitude = start.latitude;
    double longitude = start.longitude;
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

std::optional<StationFrame> StationFrame::forStation(const StationHeader& station,
                                                     const LambertConformalConic& cone) {
    StationFrame frame;
    frame.cone_ = &cone;
    frame.geographic_ = station.unitCode == UNIT_GEOGRAPHIC;
    if (frame.geographic_) {
        // x is the latitude, y the longitude (positive west).
        frame.stationLatitude_ = station.x;
        frame.stationLongitude_ = station.y;
        const PlanePosition plane = lambertKm(cone, station.x, station.y);
        frame.stationXkm_ = plane.x;
        frame.stationYkm_ = plane.y;
        frame.rotation_ = cone.convergence(station.y, LAMBERT_CENTRAL_MERIDIAN);
        frame.cosRotation_ = std::cos(frame.rotation_);
        frame.sinRotation_ = std::sin(frame.rotation_);
        frame.scale_ = cone.scaleFactor(station.x);
        // At a pole the cone has no scale factor (0 at the north pole, where the
        // parallel shrinks to the apex, infinite at the south pole).
        if (!(std::isfinite(frame.scale_) && frame.scale_ > 0.0))
            return std::nullopt;
    } else {
        frame.unitFactor_ = KM_PER_UNIT[station.unitCode];
        frame.stationXkm_ = station.x * frame.unitFactor_;
        frame.stationYkm_ = station.y * frame.unitFactor_;
    }
    // A position in miles beyond about 1.1e308 has none in kilometres.
    if (!(std::isfinite(frame.stationXkm_) && std::isfinite(frame.stationYkm_)))
        return std::nullopt;
    return frame;
}

PlanePosition StationFrame::planeKm(double x, double y) const {
    if (geographic_)
        return lambertKm(*cone_, x, unrolledLongitude(y));
    return {x * unitFactor_, y * unitFactor_};
}

double StationFrame::lambertRadius(double latitude) const {
    return cone_->planeRadius(latitude);
}

double StationFrame::lambertAngle(double longitude) const {
    return cone_->convergence(unrolledLongitude(longitude), LAMBERT_CENTRAL_MERIDIAN);
}

PlanePosition StationFrame::localOfLambert(double rho, double sinTheta, double cosTheta) const {
    // As geographicToLambert and lambertKm form the plane position.
    return local({-rho * sinTheta / METRES_PER_KM, -rho * cosTheta / METRES_PER_KM});
}

StationPosition StationFrame::positionOfLocal(double eastKm, double northKm) const {
    if (!geographic_) {
        // The frame's offset of a point p is p f - x f, f the unit's km.
        return {(eastKm + stationXkm_) / unitFactor_, (northKm + stationYkm_) / unitFactor_};
    }
    const double dx = scale_ * (eastKm * cosRotation_ + northKm * sinRotation_);
    const double dy = scale_ * (-eastKm * sinRotation_ + northKm * cosRotation_);
    // The station's plane position is its projection with its own longitude,
    // around which the frame unrolls the cone.
    const GeographicPosition p =
        geographicOfLambertKm(*cone_, stationXkm_ + dx, stationYkm_ + dy, rotation_);
    return {p.latitude, wrapLongitude(p.longitude)};
}

PlanePosition StationFrame::stationImageKm(double turn) const {
    return lambertKm(*cone_, stationLatitude_, stationLongitude_ + turn);
}

}  // namespace korvel
