// Approximate ground distances and offsets between station positions: on a
// sphere of the Earth's mean radius for geographic stations, in the plane of
// the unit otherwise. Used only to choose the raster's cells around a station
// (with a margin) and to group nearby stations into tiles.
#pragma once

#include <vector>

#include "prep/PreparedStation.hpp"
#include "prep/Tiles.hpp"

namespace korvel::prep {

// Mean radius of the Earth, km.
inline constexpr double EARTH_RADIUS_KM = 6371.0088;

// Approximate ground distance, km, between two station positions.
double groundDistanceKm(const StationPosition& a, const StationPosition& b, int unitCode);

// A station position moved by a ground offset (km east and north), approximately.
StationPosition offsetBy(const StationPosition& p, double eastKm, double northKm, int unitCode);

// The stations' places on the ground for splitting them into tiles: km east
// and north of the first station (geographic), or of the plane's origin.
std::vector<GroundPoint> groundPointsOf(const std::vector<PreparedStation>& stations, int unitCode);

}  // namespace korvel::prep
