#include "ElevationCache.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "ElevationText.hpp"
#include "FieldFormat.hpp"
#include "FreeFormatReader.hpp"
#include "Units.hpp"
#include "WorkInPieces.hpp"

namespace korvel {

namespace {

// Average number of records per grid cell the index aims at (records).
constexpr std::size_t RECORDS_PER_CELL = 64;
// Largest number of cells of one index (cells).
constexpr std::size_t MAX_CELLS = std::size_t{1} << 22;
// Records sampled to place the grid (records).
constexpr std::size_t GRID_SAMPLE_SIZE = 1 << 16;
// Fraction of the sampled positions left outside the grid on each side: a few
// stray points far away do not stretch the grid; they go to its edge cells.
constexpr double GRID_TRIM_FRACTION = 0.001;
// Relative widening of the search circle, so that rounding in the cell test can
// never drop a record that the exact distance test keeps (the computed distance
// is within a few units of 1e-16, relative, of the true one).
constexpr double SEARCH_MARGIN = 1.0e-9;

// ---------------------------------------------------------------------------
// Placing the grid.

// The value below which `fraction` of the values lie (values reordered).
double quantile(std::vector<double>& values, double fraction) {
    const std::size_t k =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// The extent [low, high] of most of the values.
void trimmedExtent(std::vector<double>& sample, double& low, double& high) {
    if (sample.size() < static_cast<std::size_t>(1.0 / GRID_TRIM_FRACTION)) {
        const auto [lo, hi] = std::minmax_element(sample.begin(), sample.end());
        low = *lo;
        high = *hi;
        return;
    }
    low = quantile(sample, GRID_TRIM_FRACTION);
    high = quantile(sample, 1.0 - GRID_TRIM_FRACTION);
}

// One cursor of the merge: the unread part [next, end) of one cell's records.
struct Cursor {
    std::uint32_t next;
    std::uint32_t end;
};

// A binary min-heap of cursors keyed by the record number at each cursor.
class CursorHeap {
  public:
    CursorHeap(std::vector<Cursor>& cursors, const std::uint32_t* record)
        : heap_(cursors), record_(record) {
        for (std::size_t i = heap_.size() / 2; i-- > 0;)
            siftDown(i);
    }
    bool empty() const { return heap_.empty(); }
    std::uint32_t topPosition() const { return heap_[0].next; }
    // Moves the top cursor past its record.
    void advanceTop() {
        Cursor& top = heap_[0];
        if (++top.next == top.end) {
            top = heap_.back();
            heap_.pop_back();
            if (heap_.empty())
                return;
        }
        siftDown(0);
    }

  private:
    std::uint32_t key(std::size_t i) const { return record_[heap_[i].next]; }
    void siftDown(std::size_t i) {
        const std::size_t n = heap_.size();
        const Cursor moving = heap_[i];
        const std::uint32_t movingKey = record_[moving.next];
        for (;;) {
            std::size_t child = 2 * i + 1;
            if (child >= n)
                break;
            if (child + 1 < n && key(child + 1) < key(child))
                ++child;
            if (key(child) >= movingKey)
                break;
            heap_[i] = heap_[child];
            i = child;
        }
        heap_[i] = moving;
    }

    std::vector<Cursor>& heap_;
    const std::uint32_t* record_;
};

// Stores record r at its local position as the next point when it fits, and
// notes it among the found records. False once the capacity is exceeded: the
// search is over.
bool take(std::uint32_t r, const PlanePosition& local, const StationHeader& station,
          const ElevationRecord& record, std::int32_t firstEntry, PointSet& points,
          std::vector<std::uint32_t>& found, std::int32_t capacity) {
    const std::int32_t n = static_cast<std::int32_t>(found.size());
    found.push_back(r);
    if (n >= capacity)
        return false;
    const int k = firstEntry + n;
    points.x[k] = local.x;
    points.y[k] = local.y;
    points.z[k] = record.z * KM_PER_UNIT[station.elevationUnitCode];
    return true;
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

ElevationCache ElevationCache::fromRecords(std::vector<ElevationRecord> records,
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

namespace {}  // namespace

ElevationCache ElevationCache::fromText(std::string_view text, bool inputErrorAtEnd, int threads,
                                        std::size_t minPieceBytes) {
    ElevationText read = readElevationText(text, inputErrorAtEnd, threads, minPieceBytes);
    return fromRecords(std::move(read.records), read.endsWithReadFailure);
}

ElevationCache ElevationCache::fromLines(LineSource& file) {
    std::vector<ElevationRecord> records;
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
        return fromText(whole->bytes, whole->inputError, threads);
    }
    return fromLines(*file);
}

// ---------------------------------------------------------------------------
// The index of one unit code.

std::int32_t ElevationCache::UnitIndex::cellX(double x) const {
    const double t = (x - originX) * cellsPerKmX;
    if (!(t >= 0.0))
        return 0;
    if (t >= static_cast<double>(nx))
        return nx - 1;
    return static_cast<std::int32_t>(t);
}

std::int32_t ElevationCache::UnitIndex::cellY(double y) const {
    const double t = (y - originY) * cellsPerKmY;
    if (!(t >= 0.0))
        return 0;
    if (t >= static_cast<double>(ny))
        return ny - 1;
    return static_cast<std::int32_t>(t);
}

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

    std::vector<double> x(usable);
    std::vector<double> y(usable);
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
    buildIndex(index, x, y);
    index.prepared = true;
}

void ElevationCache::buildIndex(UnitIndex& index, const std::vector<double>& x,
                                const std::vector<double>& y) {
    const std::size_t n = x.size();
    auto finite = [&](std::size_t r) { return std::isfinite(x[r]) && std::isfinite(y[r]); };

    // Place the grid over most of the positions, from a sample.
    std::vector<double> sampleX;
    std::vector<double> sampleY;
    const std::size_t stride = std::max<std::size_t>(1, n / GRID_SAMPLE_SIZE);
    for (std::size_t r = 0; r < n; r += stride) {
        if (finite(r)) {
            sampleX.push_back(x[r]);
            sampleY.push_back(y[r]);
        }
    }
    double lowX = 0.0, highX = 0.0, lowY = 0.0, highY = 0.0;
    if (!sampleX.empty()) {
        trimmedExtent(sampleX, lowX, highX);
        trimmedExtent(sampleY, lowY, highY);
    }
    double spanX = highX - lowX;
    double spanY = highY - lowY;
    if (!(spanX > 0.0) || !std::isfinite(spanX))
        spanX = 0.0;
    if (!(spanY > 0.0) || !std::isfinite(spanY))
        spanY = 0.0;

    // Cells of about equal sides, RECORDS_PER_CELL records each on average.
    const std::size_t cells = std::clamp<std::size_t>(n / RECORDS_PER_CELL, 1, MAX_CELLS);
    const double c = static_cast<double>(cells);
    std::size_t nx = 1;
    std::size_t ny = 1;
    if (spanX > 0.0 && spanY > 0.0) {
        const double aspect = std::clamp(spanX / spanY, 1.0 / c, c);
        nx = std::clamp<std::size_t>(static_cast<std::size_t>(std::llround(std::sqrt(c * aspect))),
                                     1, cells);
        ny = std::max<std::size_t>(1, cells / nx);
    } else if (spanX > 0.0) {
        nx = cells;
    } else if (spanY > 0.0) {
        ny = cells;
    }
    index.nx = static_cast<std::int32_t>(nx);
    index.ny = static_cast<std::int32_t>(ny);
    index.originX = lowX;
    index.originY = lowY;
    index.cellsPerKmX = spanX > 0.0 ? static_cast<double>(nx) / spanX : 0.0;
    index.cellsPerKmY = spanY > 0.0 ? static_cast<double>(ny) / spanY : 0.0;

    // Counting sort by cell; records keep file order within a cell. A record
    // whose position is not finite (a huge value times the unit's factor) is left
    // out: its distance from a station at a finite position is infinite, and
    // stations elsewhere are gathered by a scan.
    const std::size_t cellCount = nx * ny;
    std::vector<std::uint32_t> cellOf(n);
    std::vector<std::uint32_t> start(cellCount + 1, 0);
    for (std::size_t r = 0; r < n; ++r) {
        if (!finite(r)) {
            cellOf[r] = static_cast<std::uint32_t>(cellCount);
            continue;
        }
        const std::size_t cell = static_cast<std::size_t>(index.cellY(y[r])) * nx +
                                 static_cast<std::size_t>(index.cellX(x[r]));
        cellOf[r] = static_cast<std::uint32_t>(cell);
        ++start[cell + 1];
    }
    for (std::size_t cell = 0; cell < cellCount; ++cell)
        start[cell + 1] += start[cell];

    const std::size_t placed = start[cellCount];
    index.record.assign(placed, 0);
    index.px.assign(placed, 0.0);
    index.py.assign(placed, 0.0);
    index.cellBox.assign(
        cellCount,
        CellBox{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t r = 0; r < n; ++r) {
        const std::uint32_t cell = cellOf[r];
        if (cell == cellCount)
            continue;
        const std::uint32_t k = fill[cell]++;
        index.record[k] = static_cast<std::uint32_t>(r + 1);
        index.px[k] = x[r];
        index.py[k] = y[r];
        CellBox& box = index.cellBox[cell];
        box.minX = std::min(box.minX, x[r]);
        box.maxX = std::max(box.maxX, x[r]);
        box.minY = std::min(box.minY, y[r]);
        box.maxY = std::max(box.maxY, y[r]);
    }
    index.cellStart = std::move(start);
}

// ---------------------------------------------------------------------------
// Gathering.

void ElevationCache::selectIndexed(const UnitIndex& index, const StationHeader& station,
                                   const StationFrame& frame, std::int32_t capacity,
                                   PointSet& points, Selection& selection) const {
    const double radius = station.maxRadius;
    // The radius in the plane: the local frame divides plane lengths by the
    // station's scale factor, and turning them keeps them.
    const double planeRadius = radius * frame.scale();
    const double reach = planeRadius + planeRadius * SEARCH_MARGIN;
    const double reachSquared = reach * reach;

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

    // The cells whose records may lie within the radius: those of each search
    // square (one cell more on each side), whose records' bounding box comes
    // within reach of the centre; each cell once.
    std::vector<std::size_t> cells;
    for (const PlanePosition& centre : centres) {
        const double sx = centre.x;
        const double sy = centre.y;
        if (!(std::isfinite(sx) && std::isfinite(sy)))
            continue;
        const std::int32_t i0 = std::max(0, index.cellX(sx - reach) - 1);
        const std::int32_t i1 = std::min(index.nx - 1, index.cellX(sx + reach) + 1);
        const std::int32_t j0 = std::max(0, index.cellY(sy - reach) - 1);
        const std::int32_t j1 = std::min(index.ny - 1, index.cellY(sy + reach) + 1);
        for (std::int32_t j = j0; j <= j1; ++j) {
            for (std::int32_t i = i0; i <= i1; ++i) {
                const std::size_t cell =
                    static_cast<std::size_t>(j) * static_cast<std::size_t>(index.nx) +
                    static_cast<std::size_t>(i);
                if (index.cellStart[cell] == index.cellStart[cell + 1])
                    continue;
                const CellBox& box = index.cellBox[cell];
                const double gapX = std::max({box.minX - sx, sx - box.maxX, 0.0});
                const double gapY = std::max({box.minY - sy, sy - box.maxY, 0.0});
                if (gapX > reach || gapY > reach || gapX * gapX + gapY * gapY > reachSquared)
                    continue;
                cells.push_back(cell);
            }
        }
    }
    if (centres.size() > 1) {
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    }
    std::vector<Cursor> cursors;
    cursors.reserve(cells.size());
    for (const std::size_t cell : cells)
        cursors.push_back({index.cellStart[cell], index.cellStart[cell + 1]});

    // Merge the cells' ascending record lists into file order, testing each
    // record as reading the file does, until one more than fits is found.
    const std::int32_t firstEntry = points.pointCount + 1;
    CursorHeap heap(cursors, index.record.data());
    while (!heap.empty()) {
        const std::uint32_t k = heap.topPosition();
        heap.advanceTop();
        const std::uint32_t r = index.record[k];
        // The record as placed, unless the station sees its longitude unrolled:
        // then placed again as reading the file places it.
        PlanePosition local = frame.local({index.px[k], index.py[k]});
        if (unrolling) {
            const ElevationRecord& record = records_[r - 1];
            if (frame.unrolledLongitude(record.y) != record.y)
                local = frame.localOf(record.x, record.y);
        }
        if (!isWithinRadius(local, radius))
            continue;
        if (!take(r, local, station, records_[r - 1], firstEntry, points, selection.found,
                  capacity))
            break;
    }
    selection.outOfRange = index.outOfRange;
}

void ElevationCache::selectByScan(const StationHeader& station, const StationFrame& frame,
                                  std::int32_t capacity, PointSet& points,
                                  Selection& selection) const {
    const std::int32_t firstEntry = points.pointCount + 1;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const ElevationRecord& record = records_[i];
        const std::uint32_t r = static_cast<std::uint32_t>(i + 1);
        if (station.unitCode == UNIT_GEOGRAPHIC && !isInGeographicRange(record)) {
            selection.outOfRange = static_cast<std::int32_t>(r);
            return;
        }
        const PlanePosition local = frame.localOf(record.x, record.y);
        if (!isWithinRadius(local, station.maxRadius))
            continue;
        if (!take(r, local, station, record, firstEntry, points, selection.found, capacity))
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
    std::size_t kept = 0;
    for (std::int64_t r = ELEVATION_PROGRESS_INTERVAL; r <= lastRead;
         r += ELEVATION_PROGRESS_INTERVAL) {
        while (kept < found.size() && found[kept] < r)
            ++kept;
        writeElevationProgress(console, static_cast<std::int32_t>(r),
                               static_cast<std::int32_t>(kept));
    }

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
                             std::isfinite(station.maxRadius * frame.scale());
        if (indexed) {
            selectIndexed(units_[station.unitCode], station, frame, selection.capacity, points,
                          selection);
        } else {
            selectByScan(station, frame, selection.capacity, points, selection);
        }
        const GatherStatus status = finish(selection, points, console);
        if (status != GatherStatus::Done)
            return status;
    }

    writeElevationCounts(console, points);
    return GatherStatus::Done;
}

}  // namespace korvel
