/*
 * Turns the prepared stations into the files of a run directory, one set for each tile. For each
 * tile it first picks the elevation cells from the DEM, then writes the elevation file, then the
 * small text files, whose defaults file depends on whether there were cells. Everything is written
 * through a staged directory, and the commit comes only after the last tile, so an early return
 * leaves the target place untouched. Failures travel up as a reason text that gains the file's
 * name and, while files are being written, the closing words about the output directory.
 */
#include "prep/RunWriter.hpp"

#include <cstdio>
#include <functional>

#include "common/Settings.hpp"
#include "common/StationPlaces.hpp"
#include "common/Units.hpp"
#include "defaults/DefaultsFile.hpp"
#include "platform/NewFile.hpp"
#include "platform/StagedDirectory.hpp"
#include "prep/DemSettings.hpp"
#include "prep/DemStationTable.hpp"
#include "prep/ElevationCells.hpp"
#include "prep/RunFiles.hpp"

namespace korvel::prep {

namespace {

namespace fs = std::filesystem;

// Bytes of elevation records gathered before they are written.
constexpr std::size_t ELEVATION_CHUNK_BYTES = 1u << 20;

// Ends a fault met once the run directory is being built.
std::string leftAsItWas(const PrepOptions& o) {
    return "; " + o.outDir + " is left as it was";
}

// A tile's directory: as its name was given, and where it is being built.
struct TileDirectory {
    // Used only in messages and in the returned report; no file is opened through it.
    fs::path shown;
    // Every file and tile directory is created below this path, which stops being the right one
    // once the staged directory is committed.
    fs::path staging;
};

// Writes one file of a run directory being built; the message names the
// file as it is called once the directory is in place, and the system's reason.
std::optional<std::string> writeRunFile(
    const TileDirectory& dir, const char* name,
    const std::function<std::optional<std::string>(NewFile&)>& body) {
    const fs::path shownPath = dir.shown / name;
    // The file is created at the staging path while the messages carry the shown one, since the
    // staging path means nothing to the user.
    auto fileOrReason = NewFile::create((dir.staging / name).string());
    if (auto* reason = std::get_if<std::string>(&fileOrReason))
        return shownPath.string() + ": cannot be created (" + *reason + ")";
    NewFile& file = std::get<NewFile>(fileOrReason);
    auto reason = body(file);
    // finish() runs only after the body succeeded, so the first reason is the one reported; a
    // failure to finish is worded as a write failure too.
    if (!reason)
        reason = file.finish();
    if (reason)
        return shownPath.string() + ": cannot be written (" + *reason + ")";
    return std::nullopt;
}

// The settings of a run directory computed from its DEM: the raster by its
// absolute path, so that the directory runs from anywhere.
DemSettings demSettingsOf(const PrepOptions& o, const StationTable& table, int unitCode,
                          double rock, double water) {
    DemSettings d;
    std::error_code error;
    const fs::path dem = fs::absolute(o.demPath, error);
    // When the absolute path cannot be formed, the path is kept as the user gave it rather than
    // failing the run. Normalising is purely lexical: "a/../dem.tif" loses its "a/.." without the
    // file system being asked.
    d.dem = error ? o.demPath : dem.lexically_normal().string();
    d.radiusKm = o.radiusKm;
    d.unitCode = unitCode;
    d.elevationUnitCode = o.elevationUnitCode;
    d.stationsCrs = o.stationsCrs;
    // A CRS given in the options wins; the one found in the station table fills in only when the
    // option is absent, and stays unset when neither exists.
    if (!d.stationsCrs && !table.crsWkt.empty())
        d.stationsCrs = table.crsWkt;
    d.rockDensity = rock;
    d.waterDensity = water;
    d.curvature = o.curvature;
    d.outerRadiusKm = o.outerRadiusKm;
    d.withoutFarZone = o.withoutFarZone;
    if (o.farDemPath) {
        const fs::path far = fs::absolute(*o.farDemPath, error);
        d.farDem = error ? *o.farDemPath : far.lexically_normal().string();
    }
    return d;
}

// The tile's cells in coarse-to-fine order, and a warning for each of its
// stations whose circle holds cells without data.
std::variant<std::vector<ElevationCell>, PrepFailure> tileCells(const RunContents& run,
                                                                const std::vector<int>& members,
                                                                PrepReporter& reporter) {
    // Sized for all stations of the run, not just the tile's, because the entries of members are
    // indices into run.stations and are used directly as indices here as well.
    std::vector<long long> noData(run.stations.size(), 0);
    std::vector<ElevationCell> cells;
    std::string message;
    reporter.stepBegun("reading " + run.options.demPath);
    if (!chooseCells(members, run.stations, run.unitCode, run.mapping, run.dem, cells, noData,
                     reporter, message))
        return failure(run.options.demPath + ": " + message);
    reporter.stepEnded();
    // Only the tile's own stations are looked at, and one with a count of zero gives no warning.
    for (int i : members) {
        const PreparedStation& s = run.stations[i];
        if (noData[i] == 0)
            continue;
        char radius[32];
        std::snprintf(radius, sizeof radius, "%g", s.radiusKm);
        reporter.warning(
            "station '" + s.row.id + "' (line " + std::to_string(s.row.line) +
            "): " + percentOf(noData[i], cellsInCircle(s, run.unitCode, run.mapping, run.dem)) +
            " of its circle (radius " + radius +
            " km) is no-data in the DEM; the terrain there is left out");
    }
    return cells;
}

// The elevation file, written a chunk at a time and counted to the reporter.
std::optional<std::string> writeElevationFile(const TileDirectory& dir,
                                              const std::vector<ElevationCell>& cells,
                                              bool geographic, PrepReporter& reporter) {
    reporter.stepBegun("writing " + (dir.shown / ELEVATION_FILE_NAME).string());
    auto problem = writeRunFile(dir, ELEVATION_FILE_NAME, [&](NewFile& file) {
        std::string chunk;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            appendElevationRecord(chunk, cells[i].x, cells[i].y, cells[i].z, geographic);
            // Flushes once the gathered text has passed the chunk size, so a chunk can exceed it
            // by up to one record, and again at the last cell, so the remainder is not lost. With
            // 10 cells of short records there is a single write, at i = 9, counted as 10 of 10.
            // With no cells the loop does nothing, yet the file is still created and finished.
            if (chunk.size() > ELEVATION_CHUNK_BYTES || i + 1 == cells.size()) {
                // A reason returned here leaves the lambda only; writeRunFile then skips finish()
                // and puts the file's name before it.
                if (auto reason = file.write(chunk))
                    return reason;
                chunk.clear();
                reporter.stepCounted(static_cast<long long>(i + 1),
                                     static_cast<long long>(cells.size()));
            }
        }
        return std::optional<std::string>();
    });
    reporter.stepEnded();
    return problem;
}

// The places of the tile's stations in WGS 84, with the table's own columns.
std::string placesText(const RunContents& run, const std::vector<int>& members) {
    StationPlaces tilePlaces;
    tilePlaces.ownColumns = run.table.ownColumns;
    for (int i : members) {
        // An entry is added for each member, even one without a place, so that the entries stay in
        // the order of the tile's stations. Without a place the longitude and latitude keep their
        // initial state.
        StationPlace& p = tilePlaces.stations.emplace_back();
        if (const auto& place = run.places[static_cast<std::size_t>(i)]) {
            p.longitude = place->longitude;
            p.latitude = place->latitude;
        }
        p.own = run.stations[static_cast<std::size_t>(i)].row.own;
    }
    return formatStationPlaces(tilePlaces);
}

// The files of the tile but its elevation file, in the order written: name
// and text.
std::vector<std::pair<const char*, std::string>> smallFiles(const RunContents& run,
                                                            const std::vector<int>& members,
                                                            bool hasElevationFile) {
    const PrepOptions& o = run.options;
    const double rock = o.rockDensity.value_or(BUILT_IN_ROCK_DENSITY);
    const double water = o.waterDensity.value_or(BUILT_IN_WATER_DENSITY);
    std::string stationFile;
    // Each station's grid lines follow its own header directly, in the order of members. The
    // places and the DEM station table are built from the same list, so the order agrees across
    // the files.
    for (int i : members)
        stationFile += run.stations[i].header + run.stations[i].gridLines;
    std::vector<std::pair<const char*, std::string>> files{
        {STATION_FILE_NAME, stationFile},
        {DEFAULTS_FILE_NAME, formatRunDefaults(hasElevationFile, rock, water)},
        {STATION_PLACES_FILE_NAME, placesText(run, members)}};
    // The DEM files need the same densities as the defaults file, hence the values resolved above
    // are passed on instead of the raw options.
    if (o.demModel) {
        const bool geographic = run.unitCode == UNIT_GEOGRAPHIC;
        files.emplace_back(
            DEM_STATIONS_FILE_NAME,
            demStationTable(members, run.stations, geographic, run.table.ownColumns));
        files.emplace_back(DEM_SETTINGS_FILE_NAME, formatDemSettings(demSettingsOf(
                                                       o, run.table, run.unitCode, rock, water)));
    }
    return files;
}

// One tile's directory, its files written.
std::variant<WrittenRunDirectory, PrepFailure> writeTile(const RunContents& run,
                                                         const std::vector<int>& members,
                                                         const TileDirectory& dir,
                                                         PrepReporter& reporter) {
    // The cells are chosen before any file of the tile is created, because the defaults file must
    // know whether there are any.
    auto cellsOrFault = tileCells(run, members, reporter);
    if (auto* fault = std::get_if<PrepFailure>(&cellsOrFault))
        return *fault;
    const auto& cells = std::get<std::vector<ElevationCell>>(cellsOrFault);
    auto problem = writeElevationFile(dir, cells, run.unitCode == UNIT_GEOGRAPHIC, reporter);
    for (const auto& file : smallFiles(run, members, !cells.empty())) {
        // Tested at the top of the loop so that a failed elevation file stops the small files as
        // well, and the first problem is the one reported.
        if (problem)
            break;
        const std::string& text = file.second;
        problem = writeRunFile(dir, file.first, [&](NewFile& out) { return out.write(text); });
    }
    if (problem)
        return failure(*problem + leftAsItWas(run.options));
    return WrittenRunDirectory{dir.shown.string(), members.size(), cells.size()};
}

// The directory of tile t (from 0) inside the run directory being built:
// the run directory itself when there is one tile, else tile-NN below it.
TileDirectory tileDirectory(const RunContents& run, std::size_t t, const StagedDirectory& staged) {
    TileDirectory dir{run.options.outDir, staged.path()};
    // Numbering starts at 1 and is padded to two digits: t = 0 gives "tile-01" and t = 99 gives
    // "tile-100". With options.tiles at 1 each entry of run.tiles would map to the same directory,
    // so the list must then hold just one.
    if (run.options.tiles > 1) {
        char name[32];
        std::snprintf(name, sizeof name, "tile-%02zu", t + 1);
        dir.shown /= name;
        dir.staging /= name;
    }
    return dir;
}

}  // namespace

std::variant<PreparedRun, PrepFailure> writeRun(const RunContents& run, const fs::path& target,
                                                PrepReporter& reporter) {
    const PrepOptions& o = run.options;
    std::error_code ec;
    // A bare name such as "run" has no parent path, and there is nothing to create for it. Parents
    // that already exist are not an error.
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return failure(target.parent_path().string() + ": cannot be created (" + ec.message() +
                           ")");
    }
    auto stagedOrReason = StagedDirectory::begin(target.string());
    if (auto* reason = std::get_if<std::string>(&stagedOrReason))
        return failure(o.outDir + ": cannot be written: " + *reason + leftAsItWas(o));
    StagedDirectory& staged = std::get<StagedDirectory>(stagedOrReason);
    PreparedRun prepared;
    for (std::size_t t = 0; t < run.tiles.size(); ++t) {
        const TileDirectory dir = tileDirectory(run, t, staged);
        if (o.tiles > 1) {
            // The staged directory is the only one there at this point, so each tile's directory
            // has to be made before writeTile creates files in it.
            if (auto reason = makeDirectory(dir.staging.string()))
                return failure(dir.shown.string() + ": cannot be created (" + *reason + ")" +
                               leftAsItWas(o));
        }
        auto writtenOrFault = writeTile(run, run.tiles[t], dir, reporter);
        // Leaves before commit(), so tiles already written in staging never reach the target.
        if (auto* fault = std::get_if<PrepFailure>(&writtenOrFault))
            return *fault;
        prepared.directories.push_back(std::get<WrittenRunDirectory>(writtenOrFault));
    }
    // The single step that puts the new directory in place. It has to stay after the loop, or a
    // later tile's failure would leave a partly written run.
    if (auto reason = staged.commit())
        return failure(*reason + leftAsItWas(o));
    return prepared;
}

}  // namespace korvel::prep
