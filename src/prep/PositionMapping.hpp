// Positions between the stations' units and the DEM's coordinate reference
// system.
//
// A station position is what the station file holds: x and y in the station
// unit (metres, feet, km, miles, yards) of the stations' CRS, or latitude and
// longitude (degrees, longitude POSITIVE WEST) for geographic stations.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include <ogr_spatialref.h>

#include "prep/GridPositions.hpp"

namespace korvel::prep {

class PositionMapping {
  public:
    // stationsCrs: the CRS the table's positions are in (geographic for
    // latitude and longitude). unitCode: the station file's unit code (3 for
    // geographic; otherwise the unit of the table's x and y, converted to the
    // CRS's own linear unit). A message when the two CRSs cannot be related or
    // the unit does not suit the CRS.
    static std::variant<std::unique_ptr<PositionMapping>, std::string> create(
        const OGRSpatialReference& stationsCrs, int unitCode, const OGRSpatialReference& demCrs);
    ~PositionMapping();
    PositionMapping(const PositionMapping&) = delete;
    PositionMapping& operator=(const PositionMapping&) = delete;

    // Station positions to the DEM's CRS, in place (x, y arrays of n). An
    // entry that cannot be transformed becomes NaN.
    void toDem(std::size_t n, double* x, double* y) const;
    // DEM positions to station positions, in place.
    void toStations(std::size_t n, double* x, double* y) const;
    // Whether the positions go through a coordinate transformation (the two
    // CRSs differ), not only an exchange of axes or a change of unit.
    bool transforms() const { return toStations_ != nullptr; }

  private:
    PositionMapping() = default;
    void transform(OGRCoordinateTransformation* t, std::size_t n, double* x, double* y) const;

    bool geographic_ = false;
    double crsUnitsPerStationUnit_ = 1.0;
    OGRCoordinateTransformation* toDem_ = nullptr;  // none when both CRSs are the same
    OGRCoordinateTransformation* toStations_ = nullptr;
};

// Metres per unit of a station unit code other than 3 (the nominal, exact factors).
double metresPerUnit(int unitCode);

}  // namespace korvel::prep
