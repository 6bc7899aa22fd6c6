#include "ElevationGathering.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "FieldFormat.hpp"
#include "FreeFormatReader.hpp"
#include "Units.hpp"

namespace korvel {

namespace {

// Metres per kilometre, for the Lambert plane coordinates.
constexpr double METRES_PER_KM = 1000.0;

bool isLatitude(double degrees) {
    return degrees >= -90.0 && degrees <= 90.0;
}
bool isLongitude(double degrees) {
    return degrees >= -180.0 && degrees <= 180.0;
}

// The plane position of a record in km, in the plane of the station (not yet
// relative to it). False for a geographic record whose latitude or longitude is
// out of range.
bool planePosition(const ElevationRecord& record, std::int32_t unitCode,
                   LambertConformalConic& lambert, PlanePosition& km) {
    if (unitCode == UNIT_GEOGRAPHIC) {
        if (!isLatitude(record.x) || !isLongitude(record.y))
            return false;
        const PlanePosition plane = lambert.geographicToLambert(
            record.x, record.y, LAMBERT_CENTRAL_MERIDIAN, LAMBERT_PARALLEL_1, LAMBERT_PARALLEL_2);
        km = {plane.x / METRES_PER_KM, plane.y / METRES_PER_KM};
    } else {
        km = {record.x * KM_PER_UNIT[unitCode], record.y * KM_PER_UNIT[unitCode]};
    }
    return true;
}

// The progress line; '+' makes it overwrite the previous one.
void writeProgress(ConsoleSink& console, std::int32_t readCount, std::int32_t kept) {
    console.line(LineBuilder("+IRREGULARY SPACED ELEVATIONS READ :")
                     .I(readCount, 8)
                     .lit(" KEPT :")
                     .I(kept, 4));
}

void writeCounts(ConsoleSink& console, const PointSet& points) {
    console.emptyLine();
    console.line(
        LineBuilder(" STATION GRID ELEVATION POINTS USED       : ").I(points.gridPointCount, 5));
    console.line(LineBuilder(" IRREGULARLY SPACED ELEVATION POINTS USED : ")
                     .I(points.pointCount - points.gridPointCount, 5));
    console.line(
        LineBuilder(" TOTAL ELEVATION POINTS USED              : ").I(points.pointCount, 5));
    console.emptyLine();
}

// Reads the whole elevation file, adding the points within the radius.
GatherStatus gatherFilePoints(LineSource& file, const StationHeader& station, PointSet& points,
                              LambertConformalConic& lambert, ConsoleSink& console) {
    std::int32_t readCount = 0;
    for (;;) {
        ElevationRecord record;
        const ReadStatus status = readElevationRecord(file, record);
        if (status == ReadStatus::EndOfFile)
            return GatherStatus::Done;
        if (status == ReadStatus::Failure)
            return GatherStatus::ElevationError;

        ++readCount;
        if (readCount % ELEVATION_PROGRESS_INTERVAL == 0) {
            writeProgress(console, readCount, points.pointCount - points.gridPointCount);
        }

        // Checked before the distance: a bad position stops the run wherever it lies.
        PlanePosition km{};
        if (!planePosition(record, station.unitCode, lambert, km)) {
            return GatherStatus::ElevationError;
        }
        const double dx = station.stationXkm - km.x;
        const double dy = station.stationYkm - km.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance > station.maxRadius)
            continue;

        ++points.pointCount;
        if (points.pointCount > MAX_POINTS) {
            // The point just read is dropped and the rest of the file is not read.
            points.pointCount = MAX_POINTS;
            console.freeLine("*** TO MANY USER ELEVATIONS...FIRST 2900 USED");
            return GatherStatus::Done;
        }
        const int k = points.pointCount;
        points.x[k] = km.x - station.stationXkm;
        points.y[k] = km.y - station.stationYkm;
        points.z[k] = record.z * KM_PER_UNIT[station.elevationUnitCode];
    }
}

}  // namespace

ReadStatus readElevationRecord(LineSource& file, ElevationRecord& record) {
    const std::array<FreeTarget, 3> targets = {&record.x, &record.y, &record.z};
    return readFreeFormat(file, targets);
}

GatherStatus gatherElevations(const StationHeader& station, const std::string& elevationFileName,
                              bool noElevationFile, PointSet& points, FileSystem& files,
                              LambertConformalConic& lambert, ConsoleSink& console) {
    // The station itself, at the origin of the station's plane coordinates.
    ++points.pointCount;
    ++points.gridPointCount;
    points.setPoint(points.pointCount, {0.0, 0.0, station.elevationKm});

    if (!noElevationFile) {
        const std::unique_ptr<InputFile> file = files.openExisting(elevationFileName);
        if (!file)
            return GatherStatus::ElevationOpenError;
        const GatherStatus status = gatherFilePoints(*file, station, points, lambert, console);
        if (status != GatherStatus::Done)
            return status;
        // The file closes at the end of this block, before the counts are written.
    }

    writeCounts(console, points);
    return GatherStatus::Done;
}

}  // namespace korvel
