/*
 * Projects positions between longitude and latitude in degrees and kilometres on a plane about a
 * centre. The factory builds both coordinate systems from one geographic CRS, so no datum shift
 * enters, and returns either a plane holding a transformation each way or a message. The makers
 * wrap that factory for a CRS fixed beforehand.
 */
#include "demrun/OsrMapPlane.hpp"

#include <cmath>

#include "common/FormattedText.hpp"
#include "common/Units.hpp"
#include "prep/DemRaster.hpp"

namespace korvel::demrun {
namespace {

// The sign becomes the letter: -33.5 with N and S gives 33.5000 and S; zero takes the positive
// letter.
std::string hemisphere(double value, char positive, char negative) {
    return formattedText("%.4f", std::fabs(value)) + "\u00b0 " +
           std::string(1, value < 0 ? negative : positive);
}

}  // namespace

MadePlane OsrMapPlane::about(GeoPoint centre, const OGRSpatialReference& geographic) {
    OGRSpatialReference geog;
    geog.CopyGeogCSFrom(&geographic);
    // Longitude goes first whatever axis order the CRS declares, as both point conversions pass it
    // in x.
    geog.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference plane;
    plane.CopyGeogCSFrom(&geographic);
    if (plane.SetAE(centre.latDeg, wrappedLongitude(centre.lonDeg), 0.0, 0.0) != OGRERR_NONE)
        return {nullptr, "PROJ cannot set up the azimuthal equidistant projection of the map"};
    plane.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Owned before the transformations are made, so if one of them fails the destructor frees the
    // other.
    std::unique_ptr<OsrMapPlane> made(new OsrMapPlane());
    made->forward_ = OGRCreateCoordinateTransformation(&geog, &plane);
    made->inverse_ = OGRCreateCoordinateTransformation(&plane, &geog);
    if (!made->forward_ || !made->inverse_)
        return {nullptr, "PROJ cannot project the stations into the map's plane"};
    const char* datum = geog.GetAttrValue("DATUM");
    const char* name = geog.GetName();
    made->description_ = "azimuthal equidistant about " + hemisphere(centre.latDeg, 'N', 'S') +
                         ", " + hemisphere(wrappedLongitude(centre.lonDeg), 'E', 'W') + " (" +
                         (name    ? name
                          : datum ? datum
                                  : "geographic") +
                         ")";
    return {std::move(made), {}};
}

OsrMapPlane::~OsrMapPlane() {
    OGRCoordinateTransformation::DestroyCT(forward_);
    OGRCoordinateTransformation::DestroyCT(inverse_);
}

std::optional<PlanePoint> OsrMapPlane::toPlane(GeoPoint point) const {
    // Transform overwrites x and y in place: degrees go in, metres come out. A failure or a
    // non-finite result becomes an empty optional.
    double x = wrappedLongitude(point.lonDeg), y = point.latDeg;
    if (!forward_->Transform(1, &x, &y) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return PlanePoint{x / METRES_PER_KM, y / METRES_PER_KM};
}

std::optional<GeoPoint> OsrMapPlane::toGeographic(PlanePoint point) const {
    double x = point.eastKm * METRES_PER_KM, y = point.northKm * METRES_PER_KM;
    if (!inverse_->Transform(1, &x, &y) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return GeoPoint{x, y};
}

MapPlaneMaker mapPlanesOn(const OGRSpatialReference& geographic) {
    // The CRS is captured by copy, so the maker may outlive the reference it was given.
    return [geographic](GeoPoint centre) { return OsrMapPlane::about(centre, geographic); };
}

MapPlaneMaker wgs84MapPlanes() {
    return [](GeoPoint centre) {
        prep::initialiseGdal();
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        return OsrMapPlane::about(centre, wgs84);
    };
}

}  // namespace korvel::demrun
