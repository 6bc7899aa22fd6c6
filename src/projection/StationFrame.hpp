// The local frame of one station: where the positions of a station's
// computation are expressed, in kilometres east and north of the station.
//
// For a station in metres, feet, kilometres, miles or yards the frame is the
// station's own plane: a point's position times the unit's factor, less the
// station's.
//
// For a geographic station the positions are placed in the program's Lambert
// plane and then expressed in a true local frame around the station: the
// Lambert offset from the station, turned by the cone's angle at the station
// (so that the frame's y axis is the station's meridian) and divided by the
// cone's point scale factor there (so that a kilometre in the frame is a
// kilometre on the ellipsoid). The cone being conformal, the frame is true to
// scale and north at the station; away from it a distance is off, to second
// order, by the change of the scale factor: at 7.5 km by 0.02 % at 45 N and
// 0.2 % at 60 S, at 50 km by 0.1 % at 45 N, 0.7 % at 34 S and 1.4 % at 60 S.
#pragma once

#include <optional>

#include "common/StationHeader.hpp"
#include "projection/LambertConformalConic.hpp"

namespace korvel {

// The Lambert plane position in km of a geographic position (decimal degrees,
// longitude positive west, used as given): projected with `cone` and the
// program's central meridian, metres divided by 1000. The one rule by which
// the station, its grid corner and the elevation records are placed.
PlanePosition lambertKm(const LambertConformalConic& cone, double latitude, double longitude);

// The inverse of lambertKm: the geographic position (longitude positive west,
// not wrapped into -180..180) whose Lambert position in km is (xKm, yKm), on
// the sheet of the unrolled cone whose angle is nearest `nearAngle` (rad, as
// StationFrame::rotation gives it). The cone's closed form polished by Newton
// steps on lambertKm itself, so that projecting the result gives (xKm, yKm)
// whatever the rounding of the held constants.
GeographicPosition geographicOfLambertKm(const LambertConformalConic& cone, double xKm,
                                         double yKm, double nearAngle);

// A position in a station's units, as its record gives it: x, y in its unit
// (metres, feet, km, miles, yards), or for a geographic station x the latitude
// and y the longitude in decimal degrees, longitude POSITIVE WEST.
struct StationPosition {
    double x = 0.0;
    double y = 0.0;
};

class StationFrame {
  public:
    // The frame of a station that passed the header checks (unitCode 1-6; for
    // unitCode 3 x the latitude, y the longitude in decimal degrees, positive
    // west). Geographic positions are placed with `cone` and the program's
    // central meridian; the frame refers to the cone, which must outlive it.
    // Nothing when the station has no finite plane position (latitude -90, or a
    // position too large for a double in km) or, for a geographic station, no
    // scale factor (latitude +90 or -90: the cone has none at the poles).
    static std::optional<StationFrame> forStation(const StationHeader& station,
                                                  const LambertConformalConic& cone);

    bool isGeographic() const { return geographic_; }
    // The station's position in the plane of its unit, km: for a geographic
    // station its Lambert position divided by 1000.
    double stationXkm() const { return stationXkm_; }
    double stationYkm() const { return stationYkm_; }
    // Geographic: the cone's angle at the station, rad, positive west of the
    // central meridian (the angle from plane north to true north, clockwise).
    // 0 otherwise.
    double rotation() const { return rotation_; }
    // Geographic: the cone's point scale factor at the station. 1 otherwise.
    double scale() const { return scale_; }

    // A longitude (degrees, positive west, -180..180) brought within 180
    // degrees of the station's by adding or subtracting 360: the cone is then
    // unrolled around the station, and a point just across the 180 degree
    // meridian from it lies next to it in the plane.
    double unrolledLongitude(double longitude) const {
        if (longitude - stationLongitude_ > HALF_TURN_DEGREES)
            return longitude - FULL_TURN_DEGREES;
        if (longitude - stationLongitude_ < -HALF_TURN_DEGREES)
            return longitude + FULL_TURN_DEGREES;
        return longitude;
    }

    // The plane position in km of a position (x, y) in the station's unit: for
    // a geographic station (latitude, longitude) projected with the longitude
    // unrolled around the station's and divided by 1000; otherwise x and y
    // times the unit's factor. Not relative to the station.
    PlanePosition planeKm(double x, double y) const;

    // A plane position in km (as planeKm gives it) in the station's local
    // frame: km east and north of the station. Geographic: with (dx, dy) the
    // Lambert offset from the station in km, east = (dx cos t - dy sin t) / k
    // and north = (dx sin t + dy cos t) / k, t the rotation and k the scale.
    // Otherwise the offset (dx, dy) itself.
    PlanePosition local(const PlanePosition& planeKm) const {
        const double dx = planeKm.x - stationXkm_;
        const double dy = planeKm.y - stationYkm_;
        if (!geographic_)
            return {dx, dy};
        return {(dx * cosRotation_ - dy * sinRotation_) / scale_,
                (dx * sinRotation_ + dy * cosRotation_) / scale_};
    }

    // Geographic: the station's Lambert position in km with its longitude moved
    // by `turn` degrees (positive west), the cone not unrolled: a full turn
    // (+-360) gives the station's image next to which the points lie, as
    // projected with their longitudes as written, that the station sees
    // unrolled by -turn.
    PlanePosition stationImageKm(double turn) const;

    // A geographic position's place in the frame from its two separable
    // parts, the same bits as localOf(latitude, longitude): the plane radius
    // of its parallel (lambertRadius(latitude), metres) and the sine and
    // cosine of the cone's angle at its meridian (lambertAngle(longitude)),
    // so that the nodes of a raster in latitude and longitude take one radius
    // per row and one angle per column.
    double lambertRadius(double latitude) const;
    double lambertAngle(double longitude) const;
    PlanePosition localOfLambert(double rho, double sinTheta, double cosTheta) const;

    // local(planeKm(x, y)).
    PlanePosition localOf(double x, double y) const { return local(planeKm(x, y)); }

    // The inverse of localOf: the position, in the station's units, of a point
    // km east and north of the station in its frame. Geographic: the offset
    // turned back by -t and multiplied by k, dx = k (east cos t + north sin t),
    // dy = k (north cos t - east sin t), taken from the plane to the ellipsoid
    // on the sheet of the cone unrolled around the station, the longitude
    // brought into -180..180.
    StationPosition positionOfLocal(double eastKm, double northKm) const;

    // Degrees of longitude in a full turn.
    static constexpr double FULL_TURN_DEGREES = 360.0;
    // Largest longitude difference from the station kept as it is, degrees.
    static constexpr double HALF_TURN_DEGREES = 180.0;

  private:
    StationFrame() = default;

    const LambertConformalConic* cone_ = nullptr;
    bool geographic_ = false;
    double unitFactor_ = 1.0;        // km per unit of a non-geographic station
    double stationLatitude_ = 0.0;   // degrees north, geographic
    double stationLongitude_ = 0.0;  // degrees west, geographic
    double stationXkm_ = 0.0;
    double stationYkm_ = 0.0;
    double rotation_ = 0.0;
    double cosRotation_ = 1.0;
    double sinRotation_ = 0.0;
    double scale_ = 1.0;
};

}  // namespace korvel
