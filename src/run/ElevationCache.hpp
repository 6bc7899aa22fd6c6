// The irregularly spaced elevation file read once per run and indexed by plane
// position, so that gathering a station's points no longer reads the whole file.
//
// Gathering from the cache gives exactly what reading the file gives
// (gatherElevations): the same points in the same order with the same bits, the
// same progress lines, capacity message and counts, and the same stops. It relies
// on three facts about reading the file for one station:
//   - every record is read in file order until the reading stops, and the records
//     within the radius are stored in that order;
//   - the reading stops at the first of: the record that would exceed the
//     capacity, a geographic record out of range (geographic stations only), a
//     record that cannot be read, the end of the file;
//   - the progress line after record r counts the points stored before r.
// So a station needs only the first in-radius records in file order (as many as
// fit, plus one), the record where the file would stop it, and arithmetic for the
// progress lines.
//
// Life cycle, all on one thread: load the file (load, or fromText / fromLines),
// then prepareUnit for each position unit code before the first station of that
// code is gathered. Afterwards gather is const and may run on any number of
// threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/ConsoleSink.hpp"
#include "common/LineSource.hpp"
#include "common/PointSet.hpp"
#include "common/StationHeader.hpp"
#include "platform/FileSystem.hpp"
#include "projection/LambertConformalConic.hpp"
#include "projection/StationFrame.hpp"
#include "run/ElevationGathering.hpp"
#include "run/ElevationText.hpp"
#include "run/RecordCellIndex.hpp"

namespace korvel {

// What loading found.
enum class ElevationLoadStatus {
    // noElevationFile: the file is not opened; stations get their own points only.
    NotUsed,
    // The file could not be opened: every station that gathers stops with the open stop.
    OpenFailed,
    // The records were read, up to the end of the file or a record that cannot be read.
    Loaded,
};

class ElevationCache {
  public:
    // A cache for a run without an elevation file (status NotUsed).
    ElevationCache() = default;

    // Opens the file named by elevationFileName (40 characters, blank padded, as in
    // the settings) through `files`, as gathering does, and reads all its records.
    // With noElevationFile set nothing is opened (NotUsed). A file of the machine's
    // own file system is read in one piece and parsed in memory, on up to
    // `threads` threads; other file systems line by line through their input file.
    static ElevationCache load(FileSystem& files, const std::string& elevationFileName,
                               bool noElevationFile, int threads = 1);

    // The records of a file held in memory (its bytes, LF or CR LF line ends).
    // inputErrorAtEnd: the bytes end where reading the file failed, so the line
    // they end in (if unfinished) and everything after it are an input error.
    // With threads > 1, pieces of at least minPieceBytes are read at the same
    // time; the records are the same.
    static ElevationCache fromText(std::string_view text, bool inputErrorAtEnd = false,
                                   int threads = 1,
                                   std::size_t minPieceBytes = MIN_TEXT_PIECE_BYTES);

    // The records of any line source, read record by record with the
    // free-format reader (slower than fromText).
    static ElevationCache fromLines(LineSource& file);

    ElevationLoadStatus status() const { return status_; }

    // Records read; reading stopped after them at the end of the file, or at
    // record recordCount() + 1 when endsWithReadFailure().
    std::int32_t recordCount() const { return static_cast<std::int32_t>(records_.size()); }
    // Record recordCount() + 1 could not be read (a value that is not a number, a
    // comma without a value, an input error). An incomplete record at the end of
    // the file is the normal end of the file, not a failure.
    bool endsWithReadFailure() const { return endsWithReadFailure_; }
    // Record r (1..recordCount()) as written.
    const ElevationRecord& record(std::int32_t r) const { return records_[r - 1]; }

    // Computes the plane positions of the records for stations of unitCode (1-6)
    // and indexes them. For geographic stations (code 3) the records are projected
    // on `cone` with their longitudes as written, up to the first record whose
    // latitude or longitude is out of range; each station's search turns and
    // scales only the records it finds into its frame. Does nothing when the unit is prepared
    // already or nothing was loaded. Not thread-safe: call it on the run's thread
    // before any station of that unit code is gathered. With threads > 1, ranges
    // of at least minRecordsPerThread records are placed at the same time (the
    // same positions).
    void prepareUnit(std::int32_t unitCode, const LambertConformalConic& cone, int threads = 1,
                     std::size_t minRecordsPerThread = MIN_RECORDS_PER_THREAD);
    // Smallest range of records placed on a thread of its own.
    static constexpr std::size_t MIN_RECORDS_PER_THREAD = std::size_t{1} << 16;
    bool isPrepared(std::int32_t unitCode) const;

    // For geographic stations: the first record whose latitude or longitude is out
    // of range, 0 when there is none (valid once unit code 3 is prepared).
    std::int32_t firstOutOfRangeRecord() const;

    // Does for one station what gatherElevations does with this file, with the
    // same arguments, results and console records: adds the station point, then
    // the records within station.radiusKm in file order up to the capacity,
    // and writes the progress lines, the capacity message and the counts.
    // ElevationOpenError when the load found no file (no console records), and
    // ElevationError at a record that cannot be read or a geographic record out of
    // range when the station reads that far.
    //
    // Uses station.elevationKm, radiusKm, unitCode (1-6) and elevationUnitCode,
    // and places the records in the station's frame `frame`. Thread-safe (const,
    // no shared mutable state). Uses the index of the station's unit code; for a
    // unit code not prepared it scans all records in file order instead (same
    // results, slower).
    GatherStatus gather(const StationHeader& station, const StationFrame& frame, PointSet& points,
                        ConsoleSink& console) const;

  private:
    // The plane positions of one unit code, indexed by cells.
    struct UnitIndex {
        bool prepared = false;
        std::int32_t outOfRange = 0;  // geographic: first record out of range, 0 none
        // Geographic: the smallest and largest longitude of the placed records,
        // degrees west (none placed: the smallest is the larger).
        double minLongitude = std::numeric_limits<double>::infinity();
        double maxLongitude = -std::numeric_limits<double>::infinity();
        RecordCellIndex cells;
    };

    // The in-radius records found for one station and where its reading stops.
    struct Selection;

    static ElevationCache fromRecords(UninitializedVector<ElevationRecord> records,
                                      bool endsWithFailure);
    void selectIndexed(const UnitIndex& index, const StationHeader& station,
                       const StationFrame& frame, PointSet& points, Selection& selection) const;
    void selectByScan(const StationHeader& station, const StationFrame& frame, PointSet& points,
                      Selection& selection) const;
    GatherStatus finish(const Selection& selection, PointSet& points, ConsoleSink& console) const;

    ElevationLoadStatus status_ = ElevationLoadStatus::NotUsed;
    UninitializedVector<ElevationRecord> records_;
    bool endsWithReadFailure_ = false;
    std::array<UnitIndex, 7> units_{};  // by unit code 1-6 (element 0 unused)
};

}  // namespace korvel
