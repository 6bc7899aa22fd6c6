#include "run/ElevationCache.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "run/ElevationText.hpp"
#include "run/WorkInPieces.hpp"

namespace korvel {

namespace {

// Relative widening of the search circle, so that rounding in the cell test can
// never drop a record that the exact distance test keeps (the computed distance
// is within a few units of 1e-16, relative, of the true one).
constexpr double SEARCH_MARGIN = 1.0e-9;

// Offers record r to the station by the gathering rule, as point
// firstEntry + (records found so far), and notes it among the found records
// when it lies within the radius. False once there is no room: the search is over.
bool take(std::uint32_t r, const PlanePosition& local, const StationHeader& station,
          const ElevationRecord& record, std::int32_t firstEntry, PointSet& points,
          std::vector<std::uint32_t>& found) {
    const std::int32_t entry = firstEntry + static_cast<std::int32_t>(found.size());
    const RecordPlace place = placeRecord(station, local, record, entry, points);
    if (place != RecordPlace::Outside)
        found.push_back(r);
    return place != RecordPlace::NoRoom;
}

}  // namespace

// The in-radius records found for one station, ascending (at most the capacity
// plus one), and where reading would stop it if the capacity did not.
struct ElevationCache::Selection {
    std::vector<std::uint32_t> found;
    std::int32_t capacity = 0;    // file points that fit
    std::int32_t outOfRange = 0;  // geographic: record out of range that stops the reading, 0 none
};

// ---------------------------------------------------------------------------
// Loading.

ElevationCache ElevationCache::fromRecords(UninitializedVector<ElevationRecord> records,
                                           bool endsWithFailure) {
    ElevationCache cache;
    cache.status_ = ElevationLoadStatus::Loaded;
    cache.records_ = std::move(records);
    // Records over several lines leave room unused.
    if (cache.records_.capacity() > cache.records_.size() + cache.records_.size() / 4)
        cache.records_.shrink_to_fit();
    cache.endsWithReadFailure_ = endsWithFailure;
    return cache;
}

ElevationCache ElevationCache::fromText(std::string_view text, bool inputErrorAtEnd, int threads,
                                        std::size_t minPieceBytes) {
    ElevationText read = readElevationText(text, inputErrorAtEnd, threads, minPieceBytes);
    return fromRecords(std::move(read.records), read.endsWithReadFailure);
}

ElevationCache ElevationCache::fromLines(LineSource& file) {
    UninitializedVector<ElevationRecord> records;
    for (;;) {
        ElevationRecord record;
        const ReadStatus status = readElevationRecord(file, record);
        if (status != ReadStatus::Ok)
            return fromRecords(std::move(records), status == ReadStatus::Failure);
        records.push_back(record);
    }
}

ElevationCache ElevationCache::load(FileSystem& files, const std::string& elevationFileName,
                                    bool noElevationFile, int threads) {
    if (noElevationFile)
        return ElevationCache();
    // Opened as gathering opens it: this decides the open stop.
    const std::unique_ptr<InputFile> file = files.openExisting(elevationFileName);
    if (!file) {
        ElevationCache cache;
        cache.status_ = ElevationLoadStatus::OpenFailed;
        return cache;
    }
    // The same file read in one piece, where the file system can: much
    // faster than line by line.
    if (const auto whole = files.readWholeFile(elevationFileName)) {
        return fromText(whole->bytes(), whole->inputError, threads);
    }
    return fromLines(*file);
}

// ---------------------------------------------------------------------------
// The index of one unit code.

bool ElevationCache::isPrepared(std::int32_t unitCode) const {
    return unitCode >= 1 && unitCode <= 6 && units_[unitCode].prepared;
}

std::int32_t ElevationCache::firstOutOfRangeRecord() const {
    return units_[UNIT_GEOGRAPHIC].outOfRange;
}

void ElevationCache::prepareUnit(std::int32_t unitCode, const LambertConformalConic& cone,
                                 int threads, std::size_t minRecordsPerThread) {
    if (status_ != ElevationLoadStatus::Loaded || unitCode < 1 || unitCode > 6)
        return;
    UnitIndex& index = units_[unitCode];
    if (index.prepared)
        return;

    // Geographic records are usable up to the first one out of range: every
    // geographic station that reads that far stops there.
    std::size_t usable = records_.size();
    if (unitCode == UNIT_GEOGRAPHIC) {
        for (std::size_t r = 0; r < records_.size(); ++r) {
            if (!isInGeographicRange(records_[r])) {
                usable = r;
                index.outOfRange = static_cast<std::int32_t>(r + 1);
                break;
            }
        }
    }

    // Written by the placing threads (see UninitializedVector).
    UninitializedVector<double> x(usable);
    UninitializedVector<double> y(usable);
    auto place = [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const PlanePosition km = elevationPlanePosition(records_[r], unitCode, cone);
            x[r] = km.x;
            y[r] = km.y;
        }
    };
    // Each record's position is its own computation, and the cone does not
    // change: ranges of records are placed at the same time.
    const std::size_t pieces = pieceCount(usable, threads, minRecordsPerThread);
    atTheSameTime(pieces,
                  [&](std::size_t k) { place(usable * k / pieces, usable * (k + 1) / pieces); });
    if (unitCode == UNIT_GEOGRAPHIC) {
        // Geographic records lie in the plane with their longitudes as written;
        // the span of those longitudes tells which stations see some of them
        // unrolled across the 180 degree meridian.
        for (std::size_t r = 0; r < usable; ++r) {
            index.minLongitude = std::min(index.minLongitude, records_[r].y);
            index.maxLongitude = std::max(index.maxLongitude, records_[r].y);
        }
    }
    index.cells = RecordCellIndex::build(x, y, threads);
    index.prepared = true;
}

// ---------------------------------------------------------------------------
// Gathering.

void ElevationCache::selectIndexed(const UnitIndex& index, const StationHeader& station,
                                   const StationFrame& frame, PointSet& points,
                                   Selection& selection) const {
    const double radius = station.radiusKm;
    // The radius in the plane: the local frame divides plane lengths by the
    // station's scale factor, and turning them keeps them.
    const double planeRadius = radius * frame.scale();
    const double reach = planeRadius + planeRadius * SEARCH_MARGIN;

    // Where to look in the plane: around the station, and for a geographic
    // station whose records' longitudes reach more than 180 degrees away, also
    // around the station's images a full turn of longitude east and west. A
    // record whose longitude is unrolled by +360 degrees lies, as placed, next
    // to the station's image at the station's longitude less 360 degrees, the
    // cone being the same turned by the cone angle of a full turn.
    std::vector<PlanePosition> centres{{frame.stationXkm(), frame.stationYkm()}};
    if (frame.isGeographic() && index.minLongitude <= index.maxLongitude) {
        if (frame.unrolledLongitude(index.minLongitude) != index.minLongitude)
            centres.push_back(frame.stationImageKm(-StationFrame::FULL_TURN_DEGREES));
        if (frame.unrolledLongitude(index.maxLongitude) != index.maxLongitude)
            centres.push_back(frame.stationImageKm(StationFrame::FULL_TURN_DEGREES));
    }
    // Whether some records' longitudes are unrolled for this station.
    const bool unrolling = centres.size() > 1;

    // Every record within the radius, in file order, tested as reading the
    // file tests it, until one more than fits is found.
    const std::int32_t firstEntry = points.pointCount + 1;
    index.cells.forEachNear(centres, reach, [&](std::uint32_t r, const PlanePosition& placed) {
        // The record as placed, unless the station sees its longitude unrolled:
        // then placed again as reading the file places it.
        PlanePosition local = frame.local(placed);
        const ElevationRecord& record = records_[r - 1];
        if (unrolling && frame.unrolledLongitude(record.y) != record.y)
            local = frame.localOf(record.x, record.y);
        return take(r, local, station, record, firstEntry, points, selection.found);
    });
    selection.outOfRange = index.outOfRange;
}

void ElevationCache::selectByScan(const StationHeader& station, const StationFrame& frame,
                                  PointSet& points, Selection& selection) const {
    const std::int32_t firstEntry = points.pointCount + 1;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const ElevationRecord& record = records_[i];
        const std::uint32_t r = static_cast<std::uint32_t>(i + 1);
        if (station.unitCode == UNIT_GEOGRAPHIC && !isInGeographicRange(record)) {
            selection.outOfRange = static_cast<std::int32_t>(r);
            return;
        }
        const PlanePosition local = frame.localOf(record.x, record.y);
        if (!take(r, local, station, record, firstEntry, points, selection.found))
            return;
    }
}

GatherStatus ElevationCache::finish(const Selection& selection, PointSet& points,
                                    ConsoleSink& console) const {
    const std::vector<std::uint32_t>& found = selection.found;
    const bool full = static_cast<std::int32_t>(found.size()) > selection.capacity;

    // The last record read: the one that did not fit, the geographic record out of
    // range, or the last record of the file (a failing record is not counted).
    std::int64_t lastRead = static_cast<std::int64_t>(records_.size());
    if (full) {
        lastRead = found[static_cast<std::size_t>(selection.capacity)];
    } else if (selection.outOfRange != 0) {
        lastRead = selection.outOfRange;
    }

    // Progress after every hundredth record read, with the points stored before it.
    writeElevationProgressLines(console, lastRead, found);

    if (full) {
        // The record that did not fit is dropped and the rest of the file is not read.
        points.pointCount = MAX_POINTS;
        console.freeLine("*** TO MANY USER ELEVATIONS...FIRST 2900 USED");
        return GatherStatus::Done;
    }
    points.pointCount += static_cast<std::int32_t>(found.size());
    const bool stopped = selection.outOfRange != 0 || endsWithReadFailure_;
    return stopped ? GatherStatus::ElevationError : GatherStatus::Done;
}

GatherStatus ElevationCache::gather(const StationHeader& station, const StationFrame& frame,
                                    PointSet& points, ConsoleSink& console) const {
    // The station itself, at the origin of the station's plane coordinates.
    ++points.pointCount;
    ++points.gridPointCount;
    points.setPoint(points.pointCount, {0.0, 0.0, station.elevationKm});

    if (status_ == ElevationLoadStatus::OpenFailed)
        return GatherStatus::ElevationOpenError;
    if (status_ == ElevationLoadStatus::Loaded) {
        Selection selection;
        selection.capacity = std::max(0, MAX_POINTS - points.pointCount);
        selection.found.reserve(static_cast<std::size_t>(selection.capacity) + 1);
        const bool indexed = isPrepared(station.unitCode) && std::isfinite(frame.stationXkm()) &&
                             std::isfinite(frame.stationYkm()) &&
                             std::isfinite(station.radiusKm * frame.scale());
        if (indexed) {
            selectIndexed(units_[station.unitCode], station, frame, points, selection);
        } else {
            selectByScan(station, frame, points, selection);
        }
        const GatherStatus status = finish(selection, points, console);
        if (status != GatherStatus::Done)
            return status;
    }

    writeElevationCounts(console, points);
    return GatherStatus::Done;
}

}  // namespace korvel
