// Gathering a station's elevation points: the station point and the points of
// the irregularly spaced elevation file within the station's maximum radius.
//
// The irregularly spaced elevation file holds records of three free-format
// numbers: x, y, z, or latitude, longitude (decimal degrees, longitude positive
// west), z for geographic stations. Positions are in the station's unitCode,
// z in its elevationUnitCode. A record may run over several lines; anything
// after its third number on its last line is ignored. The same file serves
// every station, and it is read from its beginning for each.
#pragma once

#include <cmath>
#include <string>

#include "common/ConsoleSink.hpp"
#include "common/LineSource.hpp"
#include "common/PointSet.hpp"
#include "common/StationHeader.hpp"
#include "common/Units.hpp"
#include "platform/FileSystem.hpp"
#include "projection/LambertConformalConic.hpp"
#include "projection/StationFrame.hpp"

namespace korvel {

// Records read from the elevation file between two progress lines.
inline constexpr int ELEVATION_PROGRESS_INTERVAL = 100;

enum class GatherStatus {
    Done,                // the point set is complete
    ElevationError,      // a record could not be read, or a geographic record is out of range
    ElevationOpenError,  // the elevation file could not be opened
};

// One record of the elevation file as written: x and y (latitude and longitude
// for geographic stations) in the station's unitCode, z in its elevationUnitCode.
struct ElevationRecord {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Reads the next record of the elevation file. EndOfFile also when the file ends
// inside a record (that incomplete record is not used); Failure for a value that
// is not a number or an input error.
ReadStatus readElevationRecord(LineSource& file, ElevationRecord& record);

// True when a geographic record's latitude lies within -90..90 and its
// longitude within -180..180 degrees.
bool isInGeographicRange(const ElevationRecord& record);

// The plane position of a record in km, in the plane of the station's unit
// (not yet relative to a station): for geographic records (range checked
// before) projected with `cone` and the program's central meridian, the
// longitude as written, and divided by 1000; the unit factor times x and y
// otherwise. For a record whose longitude lies within 180 degrees of a
// station's, the same bits as that station's StationFrame::planeKm (both are
// lambertKm).
PlanePosition elevationPlanePosition(const ElevationRecord& record, std::int32_t unitCode,
                                     const LambertConformalConic& cone);

// The rule of the radius: a point at local position `local` (km from the
// station) is the station's when its distance is at most radius (km). A point
// without a finite distance is not.
inline bool isWithinRadius(const PlanePosition& local, double radius) {
    const double distance = std::sqrt(local.x * local.x + local.y * local.y);
    return distance <= radius;
}

// What becomes of a record a station reads.
enum class RecordPlace {
    Outside,  // beyond the radius: left out
    Stored,   // within the radius, stored as the next point
    NoRoom,   // within the radius, but the point set is full: the gathering ends
};

// The one rule both elevation sources gather by: a record at local position
// `local` (km from the station) within station.radiusKm is stored as point
// `entry` (x, y in km, z the record's elevation in km) while entry is at most
// MAX_POINTS.
inline RecordPlace placeRecord(const StationHeader& station, const PlanePosition& local,
                               const ElevationRecord& record, std::int32_t entry,
                               PointSet& points) {
    if (!isWithinRadius(local, station.radiusKm))
        return RecordPlace::Outside;
    if (entry > MAX_POINTS)
        return RecordPlace::NoRoom;
    points.x[entry] = local.x;
    points.y[entry] = local.y;
    points.z[entry] = record.z * KM_PER_UNIT[station.elevationUnitCode];
    return RecordPlace::Stored;
}

// The progress line after `readCount` records with `kept` points stored; its
// '+' makes it overwrite the previous one.
void writeElevationProgress(ConsoleSink& console, std::int32_t readCount, std::int32_t kept);

// The progress lines of a file read up to record `lastRead`: one after every
// ELEVATION_PROGRESS_INTERVAL-th record r, with the number of the records
// `found` (ascending record numbers of the points kept) below r. The lines of
// writeElevationProgress, formed by counting on in one line of text.
void writeElevationProgressLines(ConsoleSink& console, std::int64_t lastRead,
                                 const std::vector<std::uint32_t>& found);

// The empty line, the three count lines of the point set and an empty line.
void writeElevationCounts(ConsoleSink& console, const PointSet& points);

// Adds the station point and then the file's points within station.radiusKm (km;
// a point at exactly the radius is kept), in file order, to `points`.
//
// Uses station.elevationKm, radiusKm and elevationUnitCode;
// the records' positions are placed in the station's frame `frame`. On entry points.pointCount ==
// gridPointCount (0, 144 or 384: the placed grid); afterwards gridPointCount includes the station
// point, and entries gridPointCount+1..pointCount hold the file points: x, y in km
// east and north of the station in its frame, z the elevation in km. The capacity MAX_POINTS is
// shared with the grid and the station point; the first record that would exceed
// it is dropped with a console message and the rest of the file is not read.
//
// elevationFileName is the 40-character blank-padded name of the settings; the
// file is not opened when noElevationFile is set. Progress and the point counts go
// to `console`. ElevationError and ElevationOpenError leave the point set partly
// filled; the run is to stop.
GatherStatus gatherElevations(const StationHeader& station, const StationFrame& frame,
                              const std::string& elevationFileName, bool noElevationFile,
                              PointSet& points, FileSystem& files, ConsoleSink& console);

}  // namespace korvel
