// The plane of a survey map's geographic stations through PROJ (GDAL's OSR):
// the azimuthal equidistant projection about the survey's centre, on the
// ellipsoid of the stations' geographic CRS. From the centre every distance
// and bearing is true; across a survey of 50 km the scale departs from the
// centre's by less than 1e-5 and north from up by less than a tenth of a
// degree below 60 degrees of latitude, and the projection holds the whole
// Earth but the antipode, poles and the 180th meridian alike.
#pragma once

#include <ogr_spatialref.h>

#include <memory>

#include "batch/MapPlane.hpp"

namespace korvel::demrun {

class OsrMapPlane : public MapPlane {
  public:
    // The plane about `centre` for positions in `geographic` (a geographic
    // CRS; longitude, latitude in degrees), or why PROJ cannot make it.
    static MadePlane about(GeoPoint centre, const OGRSpatialReference& geographic);
    ~OsrMapPlane() override;
    OsrMapPlane(const OsrMapPlane&) = delete;
    OsrMapPlane& operator=(const OsrMapPlane&) = delete;

    std::optional<PlanePoint> toPlane(GeoPoint point) const override;
    std::optional<GeoPoint> toGeographic(PlanePoint point) const override;
    std::string description() const override { return description_; }

  private:
    OsrMapPlane() = default;
    OGRCoordinateTransformation* forward_ = nullptr;
    OGRCoordinateTransformation* inverse_ = nullptr;
    std::string description_;
};

// Planes about survey centres for positions on WGS 84 (run directories,
// whose stations name no datum) or on a table's geographic CRS.
MapPlaneMaker wgs84MapPlanes();
MapPlaneMaker mapPlanesOn(const OGRSpatialReference& geographic);

}  // namespace korvel::demrun
