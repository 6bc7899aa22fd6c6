#include "StationFrame.hpp"

#include <cmath>

#include "Units.hpp"

namespace korvel {

namespace {

// Metres per kilometre, for the Lambert plane coordinates.
constexpr double METRES_PER_KM = 1000.0;
// Degrees in a full turn of longitude.
constexpr double FULL_TURN_DEGREES = 360.0;
// Largest longitude difference from the station kept as it is, degrees.
constexpr double HALF_TURN_DEGREES = 180.0;

}  // namespace

std::optional<StationFrame> StationFrame::forStation(const StationHeader& station,
                                                     const LambertConformalConic& cone) {
    StationFrame frame;
    frame.cone_ = &cone;
    frame.geographic_ = station.unitCode == UNIT_GEOGRAPHIC;
    if (frame.geographic_) {
        // x is the latitude, y the longitude (positive west).
        frame.stationLatitude_ = station.x;
        frame.stationLongitude_ = station.y;
        const PlanePosition plane =
            cone.geographicToLambert(station.x, station.y, LAMBERT_CENTRAL_MERIDIAN);
        frame.stationXkm_ = plane.x / METRES_PER_KM;
        frame.stationYkm_ = plane.y / METRES_PER_KM;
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

double StationFrame::unrolledLongitude(double longitude) const {
    if (longitude - stationLongitude_ > HALF_TURN_DEGREES)
        return longitude - FULL_TURN_DEGREES;
    if (longitude - stationLongitude_ < -HALF_TURN_DEGREES)
        return longitude + FULL_TURN_DEGREES;
    return longitude;
}

PlanePosition StationFrame::planeKm(double x, double y) const {
    if (geographic_) {
        const PlanePosition plane =
            cone_->geographicToLambert(x, unrolledLongitude(y), LAMBERT_CENTRAL_MERIDIAN);
        return {plane.x / METRES_PER_KM, plane.y / METRES_PER_KM};
    }
    return {x * unitFactor_, y * unitFactor_};
}

PlanePosition StationFrame::stationImageKm(double turn) const {
    const PlanePosition plane = cone_->geographicToLambert(
        stationLatitude_, stationLongitude_ + turn, LAMBERT_CENTRAL_MERIDIAN);
    return {plane.x / METRES_PER_KM, plane.y / METRES_PER_KM};
}

PlanePosition StationFrame::local(const PlanePosition& planeKm) const {
    const double dx = planeKm.x - stationXkm_;
    const double dy = planeKm.y - stationYkm_;
    if (!geographic_)
        return {dx, dy};
    return {(dx * cosRotation_ - dy * sinRotation_) / scale_,
            (dx * sinRotation_ + dy * cosRotation_) / scale_};
}

}  // namespace korvel
