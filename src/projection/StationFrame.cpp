#include "projection/StationFrame.hpp"

#include <cmath>

#include "common/Units.hpp"

namespace korvel {

namespace {}  // namespace

PlanePosition lambertKm(const LambertConformalConic& cone, double latitude, double longitude) {
    const PlanePosition plane =
        cone.geographicToLambert(latitude, longitude, LAMBERT_CENTRAL_MERIDIAN);
    return {plane.x / METRES_PER_KM, plane.y / METRES_PER_KM};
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

PlanePosition StationFrame::stationImageKm(double turn) const {
    return lambertKm(*cone_, stationLatitude_, stationLongitude_ + turn);
}

}  // namespace korvel
