// The plane a survey map draws its geographic stations in: a projection
// about the survey's centre, true to north and to scale there, and the
// shaded relief drawn behind the stations. Both come from outside the map
// (the projection from PROJ, the relief from the run's DEM), so that the
// drawing itself needs neither.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvel {

// A point on the Earth: degrees, longitude positive east.
struct GeoPoint {
    double lonDeg = 0.0;
    double latDeg = 0.0;
};

// A longitude in -180..180 degrees (180 itself as -180).
inline double wrappedLongitude(double lonDeg) {
    return lonDeg - 360.0 * std::floor((lonDeg + 180.0) / 360.0);
}

// A point of a map's plane, km east and north of the plane's origin.
struct PlanePoint {
    double eastKm = 0.0;
    double northKm = 0.0;
};

class MapPlane {
  public:
    virtual ~MapPlane() = default;
    // The plane position of a point; nothing where the projection has none.
    virtual std::optional<PlanePoint> toPlane(GeoPoint point) const = 0;
    // The point at a plane position; nothing where the projection has none.
    virtual std::optional<GeoPoint> toGeographic(PlanePoint point) const = 0;
    // The projection in a few words, for the map's caption.
    virtual std::string description() const = 0;
};

// A plane for a survey about its centre, or a message why there is none.
struct MadePlane {
    std::unique_ptr<MapPlane> plane;
    std::string error;
};
using MapPlaneMaker = std::function<MadePlane(GeoPoint centre)>;

// Which of a map's panels an image is drawn for.
enum class MapPanel {
    Geographic,  // the geographic stations, in the MapPlane
    Plane,       // the stations given in plane coordinates, km
};

// The square of a panel: its north-west corner and its side, km.
struct PanelSquare {
    double westKm = 0.0;
    double northKm = 0.0;
    double sideKm = 1.0;
};

// A shaded relief for a panel: an image of `pixels` x `pixels` cells over
// the panel's square, as PNG bytes; nothing where there is no relief to show.
class MapRelief {
  public:
    virtual ~MapRelief() = default;
    virtual std::optional<std::string> reliefPng(MapPanel panel, const MapPlane* plane,
                                                 const PanelSquare& square, int pixels) const = 0;
};

}  // namespace korvel
