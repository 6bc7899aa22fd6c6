#include "run/ElevationGathering.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "common/FieldFormat.hpp"
#include "common/FreeFormatReader.hpp"
#include "common/Units.hpp"

namespace korvel {

bool isInGeographicRange(const ElevationRecord& record) {
    return record.x >= -90.0 && record.x <= 90.0 && record.y >= -180.0 && record.y <= 180.0;
}

PlanePosition elevationPlanePosition(const ElevationRecord& record, std::int32_t unitCode,
                                     const LambertConformalConic& cone) {
    if (unitCode == UNIT_GEOGRAPHIC)
        return lambertKm(cone, record.x, record.y);
    return {record.x * KM_PER_UNIT[unitCode], record.y * KM_PER_UNIT[unitCode]};
}

namespace {

// Writes value right-aligned in the w characters before `end` (value >= 0 and
// with at most w digits).
void putRightAligned(char* end, int w, std::int32_t value) {
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (p > end - w)
        *--p = ' ';
}

constexpr std::string_view PROGRESS_LEAD = "+IRREGULARY SPACED ELEVATIONS READ :";
constexpr std::string_view PROGRESS_KEPT = " KEPT :";
constexpr int READ_WIDTH = 8;  // I8
constexpr int KEPT_WIDTH = 4;  // I4
// Where the two counts of a progress line end; the line's length.
constexpr std::size_t READ_END = PROGRESS_LEAD.size() + READ_WIDTH;
constexpr std::size_t KEPT_END = READ_END + PROGRESS_KEPT.size() + KEPT_WIDTH;

// The progress line into text[0..KEPT_END), the counts within their fields.
void formatProgress(char* text, std::int32_t readCount, std::int32_t kept) {
    std::copy(PROGRESS_LEAD.begin(), PROGRESS_LEAD.end(), text);
    putRightAligned(text + READ_END, READ_WIDTH, readCount);
    std::copy(PROGRESS_KEPT.begin(), PROGRESS_KEPT.end(), text + READ_END);
    putRightAligned(text + KEPT_END, KEPT_WIDTH, kept);
}

}  // namespace

void writeElevationProgressLines(ConsoleSink& console, std::int64_t lastRead,
                                 const std::vector<std::uint32_t>& found) {
    const std::int64_t lines = lastRead / ELEVATION_PROGRESS_INTERVAL;
    if (lines <= 0)
        return;
    std::size_t kept = 0;
    auto keptBelow = [&](std::int64_t r) {
        while (kept < found.size() && found[kept] < r)
            ++kept;
        return static_cast<std::int32_t>(kept);
    };
    // Counts too wide for their fields are written line by line.
    if (lastRead > 99999999 || found.size() > 9999) {
        for (std::int64_t r = ELEVATION_PROGRESS_INTERVAL; r <= lastRead;
             r += ELEVATION_PROGRESS_INTERVAL)
            writeElevationProgress(console, static_cast<std::int32_t>(r), keptBelow(r));
        return;
    }
    char text[KEPT_END];
    std::int32_t shownKept = keptBelow(ELEVATION_PROGRESS_INTERVAL);
    formatProgress(text, ELEVATION_PROGRESS_INTERVAL, shownKept);
    console.line(std::string_view(text, sizeof text));
    // The count read goes up by 100 a line: one added to its hundreds digit,
    // carried over nines, a blank becoming 1.
    static_assert(ELEVATION_PROGRESS_INTERVAL == 100);
    for (std::int64_t r = 2 * ELEVATION_PROGRESS_INTERVAL; r <= lastRead;
         r += ELEVATION_PROGRESS_INTERVAL) {
        char* digit = text + READ_END - 3;
        while (*digit == '9') {
            *digit = '0';
            --digit;
        }
        *digit = *digit == ' ' ? '1' : static_cast<char>(*digit + 1);
        if (const std::int32_t k = keptBelow(r); k != shownKept) {
            shownKept = k;
            putRightAligned(text + KEPT_END, KEPT_WIDTH, k);
        }
        console.line(std::string_view(text, sizeof text));
    }
}

void writeElevationProgress(ConsoleSink& console, std::int32_t readCount, std::int32_t kept) {
    if (readCount < 0 || readCount > 99999999 || kept < 0 || kept > 9999) {
        console.line(LineBuilder(PROGRESS_LEAD)
                         .I(readCount, READ_WIDTH)
                         .lit(PROGRESS_KEPT)
                         .I(kept, KEPT_WIDTH));
        return;
    }
    char text[KEPT_END];
    formatProgress(text, readCount, kept);
    console.line(std::string_view(text, sizeof text));
}

void writeElevationCounts(ConsoleSink& console, const PointSet& points) {
    console.emptyLine();
    console.line(
        LineBuilder(" STATION GRID ELEVATION POINTS USED       : ").I(points.gridPointCount, 5));
    console.line(LineBuilder(" IRREGULARLY SPACED ELEVATION POINTS USED : ")
                     .I(points.pointCount - points.gridPointCount, 5));
    console.line(
        LineBuilder(" TOTAL ELEVATION POINTS USED              : ").I(points.pointCount, 5));
    console.emptyLine();
}

namespace {

// Reads the whole elevation file, adding the points within the radius.
GatherStatus gatherFilePoints(LineSource& file, const StationHeader& station,
                              const StationFrame& frame, PointSet& points, ConsoleSink& console) {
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
            writeElevationProgress(console, readCount, points.pointCount - points.gridPointCount);
        }

        // Checked before the distance: a bad position stops the run wherever it lies.
        if (station.unitCode == UNIT_GEOGRAPHIC && !isInGeographicRange(record)) {
            return GatherStatus::ElevationError;
        }
        const PlanePosition local = frame.localOf(record.x, record.y);
        switch (placeRecord(station, local, record, points.pointCount + 1, points)) {
            case RecordPlace::Outside:
                break;
            case RecordPlace::Stored:
                ++points.pointCount;
                break;
            case RecordPlace::NoRoom:
                // The point just read is dropped and the rest of the file is not read.
                console.freeLine("*** TO MANY USER ELEVATIONS...FIRST 2900 USED");
                return GatherStatus::Done;
        }
    }
}

}  // namespace

ReadStatus readElevationRecord(LineSource& file, ElevationRecord& record) {
    const std::array<FreeTarget, 3> targets = {&record.x, &record.y, &record.z};
    return readFreeFormat(file, targets);
}

GatherStatus gatherElevations(const StationHeader& station, const StationFrame& frame,
                              const std::string& elevationFileName, bool noElevationFile,
                              PointSet& points, FileSystem& files, ConsoleSink& console) {
    // The station itself, at the origin of the station's plane coordinates.
    ++points.pointCount;
    ++points.gridPointCount;
    points.setPoint(points.pointCount, {0.0, 0.0, station.elevationKm});

    if (!noElevationFile) {
        const std::unique_ptr<InputFile> file = files.openExisting(elevationFileName);
        if (!file)
            return GatherStatus::ElevationOpenError;
        const GatherStatus status = gatherFilePoints(*file, station, frame, points, console);
        if (status != GatherStatus::Done)
            return status;
        // The file closes at the end of this block, before the counts are written.
    }

    writeElevationCounts(console, points);
    return GatherStatus::Done;
}

}  // namespace korvel
