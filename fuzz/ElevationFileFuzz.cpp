// Fuzz target: the elevation file readers and the gathering of a station's
// points from an arbitrary elevation file.
//
// Input: the first line is the station's record 2 (x y elevation maxRadius
// unitCode elevationUnitCode, free format); when it does not read or fails
// the header checks, a station in metres at the origin with a 10 km radius
// is used. The rest of the input is the elevation file.
//
// Checks: every record that reads holds three finite numbers; the file read
// once into the run's ElevationCache (parsed in memory, and line by line)
// gives the records that readElevationRecord gives, bit for bit, and stops
// where it stops; gathering either completes or stops with the elevation
// error, keeps the station as the first point and at most MAX_POINTS points,
// each finite and within the radius; and gathering from the cache gives the
// same status, points and console records as reading the file.
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.hpp"
#include "common/ConsoleSink.hpp"
#include "common/FreeFormatReader.hpp"
#include "common/PointSet.hpp"
#include "common/Settings.hpp"
#include "common/StationHeader.hpp"
#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "projection/LambertConformalConic.hpp"
#include "projection/StationFrame.hpp"
#include "run/ElevationCache.hpp"
#include "run/ElevationGathering.hpp"
#include "run/StationReader.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace {

using korvel::ElevationCache;
using korvel::ElevationRecord;
using korvel::PointSet;
using korvel::StationHeader;

constexpr const char* ELEVATION_FILE_NAME = "ELEV.DAT";

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

StationHeader stationFrom(std::string_view record2) {
    StationHeader station;
    korvel::StringLineSource line{std::string(record2)};
    const std::array<korvel::FreeTarget, 6> targets = {
        &station.x,         &station.y,        &station.elevation,
        &station.maxRadius, &station.unitCode, &station.elevationUnitCode};
    // Record 3 of the station: no grid, the corner at the station.
    station.gridType = korvel::GRID_NONE;
    const bool read = korvel::readFreeFormat(line, targets) == korvel::ReadStatus::Ok;
    station.gridX = station.x;
    station.gridY = station.y;
    if (!read || !korvel::checkStation(station)) {
        station = StationHeader{};
        station.maxRadius = 10.0;
        station.unitCode = korvel::UNIT_METERS;
        station.elevationUnitCode = korvel::UNIT_METERS;
    }
    return station;
}

// The records of the file as gathering reads them, up to the end of the file
// or the first record that does not read.
struct Records {
    std::vector<ElevationRecord> records;
    bool endsWithReadFailure = false;
};

Records readRecords(const std::string& text) {
    Records read;
    korvel::StringLineSource file(text);
    for (;;) {
        ElevationRecord record;
        const korvel::ReadStatus status = korvel::readElevationRecord(file, record);
        if (status != korvel::ReadStatus::Ok) {
            read.endsWithReadFailure = status == korvel::ReadStatus::Failure;
            return read;
        }
        FUZZ_CHECK(std::isfinite(record.x) && std::isfinite(record.y) && std::isfinite(record.z));
        read.records.push_back(record);
    }
}

void checkSameRecords(const Records& read, const ElevationCache& cache) {
    FUZZ_CHECK(cache.status() == korvel::ElevationLoadStatus::Loaded);
    FUZZ_CHECK(static_cast<std::size_t>(cache.recordCount()) == read.records.size());
    FUZZ_CHECK(cache.endsWithReadFailure() == read.endsWithReadFailure);
    for (std::int32_t r = 1; r <= cache.recordCount(); ++r) {
        const ElevationRecord& a = read.records[static_cast<std::size_t>(r - 1)];
        const ElevationRecord& b = cache.record(r);
        FUZZ_CHECK(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z));
    }
}

void checkGathered(const StationHeader& station, const PointSet& points) {
    FUZZ_CHECK(points.gridPointCount == 1);
    FUZZ_CHECK(points.pointCount >= 1 && points.pointCount <= korvel::MAX_POINTS);
    FUZZ_CHECK(points.x[1] == 0.0 && points.y[1] == 0.0 && points.z[1] == station.elevationKm);
    for (int k = 2; k <= points.pointCount; ++k) {
        const double x = points.x[k];
        const double y = points.y[k];
        FUZZ_CHECK(std::isfinite(x) && std::isfinite(y) && std::isfinite(points.z[k]));
        // The distance as the gathering forms it from the local position.
        FUZZ_CHECK(std::sqrt(x * x + y * y) <= station.radiusKm);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view record2 = input.substr(0, lineEnd);
    const std::string text(lineEnd == std::string_view::npos ? std::string_view()
                                                             : input.substr(lineEnd + 1));

    const Records read = readRecords(text);
    ElevationCache cache = ElevationCache::fromText(text);
    checkSameRecords(read, cache);
    korvel::StringLineSource lines(text);
    checkSameRecords(read, ElevationCache::fromLines(lines));
    // Pieces of a few bytes read on three threads.
    checkSameRecords(read, ElevationCache::fromText(text, false, 3, 1 + size % 16));

    const korvel::LambertConformalConic cone;
    StationHeader station = stationFrom(record2);
    const std::optional<korvel::StationFrame> frame = korvel::deriveStation(station, cone);
    if (!frame)
        return 0;  // the run stops at such a station
    korvel::test::MemoryFileSystem files;
    files.addFile(ELEVATION_FILE_NAME, text);
    PointSet points;
    korvel::RecordingConsole console;
    const korvel::GatherStatus status = korvel::gatherElevations(
        station, *frame, korvel::padName(ELEVATION_FILE_NAME), false, points, files, console);
    FUZZ_CHECK(status != korvel::GatherStatus::ElevationOpenError);

    cache.prepareUnit(station.unitCode, cone);
    PointSet cached;
    korvel::RecordingConsole cachedConsole;
    const korvel::GatherStatus cachedStatus = cache.gather(station, *frame, cached, cachedConsole);
    checkGathered(station, points);
    FUZZ_CHECK(cachedStatus == status);
    FUZZ_CHECK(cached.pointCount == points.pointCount);
    FUZZ_CHECK(cached.gridPointCount == points.gridPointCount);
    for (int k = 1; k <= points.pointCount; ++k) {
        FUZZ_CHECK(sameBits(cached.x[k], points.x[k]) && sameBits(cached.y[k], points.y[k]) &&
                   sameBits(cached.z[k], points.z[k]));
    }
    FUZZ_CHECK(cachedConsole.records() == console.records());
    return 0;
}
