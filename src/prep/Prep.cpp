/*
 * Turns a station table and a DEM into run directories through a chain of steps that hand back
 * either a result or a PrepFailure. prepareSteps returns the first failure it meets, so a later
 * step can rely on what the earlier ones made. The table settles the unit code, the DEM is opened
 * before the stations' CRS is settled, and the mapping made from both CRSs serves the placing and
 * the grid sampling. The results stay in locals of prepareSteps until writeRun, the last step,
 * receives them together.
 */
#include "prep/Prep.hpp"

#include <memory>
#include <new>

#include <ogr_spatialref.h>

#include "common/FormattedText.hpp"
#include "common/Units.hpp"
#include "prep/DemRaster.hpp"
#include "prep/GroundDistance.hpp"
#include "prep/PositionMapping.hpp"
#include "prep/RunPlace.hpp"
#include "prep/RunWriter.hpp"
#include "prep/StationGrids.hpp"
#include "prep/StationLayer.hpp"
#include "prep/StationPlacement.hpp"
#include "prep/StationsCrs.hpp"
#include "prep/Tiles.hpp"

namespace korvel::prep {

namespace {

// The station table read, and the station file's unit of its positions.
struct ReadTable {
    StationTable table;
    int unitCode = UNIT_METERS;
};

// Settles the unit code along with the table, because openDem, placeStations and the later steps
// take both. Faults in the table or in --units stop the run before the DEM is opened.
std::variant<ReadTable, PrepFailure> readTable(const PrepOptions& o) {
    auto tableOrError = readStationFile(o.stationsPath);
    if (auto* e = std::get_if<TableError>(&tableOrError))
        return failure(whereIn(o.stationsPath, e->line) + e->message);
    ReadTable read{std::get<StationTable>(std::move(tableOrError))};
    // Has to come before columns is looked at: x and y count as longitude and latitude when the
    // CRS is geographic, and the unit code below follows from columns.
    if (auto e = readGeographicWhereTheCrsIs(read.table, o.stationsCrs))
        return failure(whereIn(o.stationsPath, e->line) + e->message);
    const bool geographic = read.table.columns == PositionColumns::Geographic;
    read.unitCode = geographic ? UNIT_GEOGRAPHIC : UNIT_METERS;
    // --units can choose among the linear units for x and y, but for lon and lat it can do no more
    // than confirm them: ft gives UNIT_FEET with x and y, and a failure with lon and lat.
    if (o.unitCode) {
        if (geographic && *o.unitCode != UNIT_GEOGRAPHIC)
            return failure(o.stationsPath + ": lon and lat columns are in degrees; --units " +
                           "must be geographic or left out");
        if (!geographic && *o.unitCode == UNIT_GEOGRAPHIC)
            return failure(o.stationsPath +
                           ": x and y columns cannot be geographic; write lon and lat columns");
        read.unitCode = *o.unitCode;
    }
    // With 3 stations --tiles 3 passes and --tiles 4 fails. As parseArguments leaves tiles at 1 or
    // more, a table without rows cannot pass either.
    if (o.tiles > static_cast<int>(read.table.rows.size()))
        return failure("--tiles " + std::to_string(o.tiles) + " asks for more tiles than the " +
                       std::to_string(read.table.rows.size()) + " stations of " + o.stationsPath);
    return read;
}

// The DEM opened, the CRS of the stations' positions and the mapping
// between the two.
struct OpenedDem {
    std::unique_ptr<DemRaster> dem;
    OGRSpatialReference stationsCrs;
    // Declared last and so destroyed first, before the CRS and the raster it was created from.
    std::unique_ptr<PositionMapping> mapping;
};

// Fills `opened` and returns nothing on success. After a failure `opened` may be filled in part,
// and prepareSteps returns without using it.
std::optional<PrepFailure> openDem(const PrepOptions& o, const ReadTable& read,
                                   OpenedDem& opened) {
    auto demOrError = DemRaster::open(o.demPath);
    if (auto* e = std::get_if<std::string>(&demOrError))
        return failure(*e);
    opened.dem = std::move(std::get<std::unique_ptr<DemRaster>>(demOrError));
    // The raster has to be open by now, since its CRS is the one x and y fall back on when neither
    // the option nor a layer names one.
    if (!stationsCrsOf(read.table, o.stationsCrs, opened.dem->crs(), opened.stationsCrs)) {
        if (o.stationsCrs)
            return failure("--stations-crs '" + *o.stationsCrs + "' is no CRS GDAL/PROJ know");
        return failure(o.stationsPath +
                       ": its layer's CRS is none GDAL/PROJ know (give --stations-crs)");
    }
    auto mappingOrError =
        PositionMapping::create(opened.stationsCrs, read.unitCode, opened.dem->crs());
    if (auto* e = std::get_if<std::string>(&mappingOrError))
        return failure(o.stationsPath + ": " + *e);
    opened.mapping = std::move(std::get<std::unique_ptr<PositionMapping>>(mappingOrError));
    return std::nullopt;
}

// The stations' places in WGS 84, for the results.
std::variant<std::vector<std::optional<Wgs84Place>>, PrepFailure> placesOf(
    const std::vector<PreparedStation>& stations, const OpenedDem& opened, int unitCode,
    const PrepOptions& o) {
    // Kept in the order of `stations`, one pair for each, in station units; wgs84PlacesOf gets the
    // unit code to read them by.
    std::vector<std::pair<double, double>> positions;
    for (const PreparedStation& s : stations)
        positions.emplace_back(s.position.x, s.position.y);
    auto placesOrError = wgs84PlacesOf(positions, opened.stationsCrs, unitCode);
    if (auto* e = std::get_if<std::string>(&placesOrError))
        return failure(o.stationsPath + ": " + *e + " (to WGS 84)");
    return std::get<std::vector<std::optional<Wgs84Place>>>(std::move(placesOrError));
}

// Warnings of the stations whose circle reaches beyond the DEM, and the notes
// of --verbose on the elevations taken from the DEM.
void reportPlacement(const std::vector<PreparedStation>& stations, const PrepOptions& o,
                     PrepReporter& reporter) {
    for (const PreparedStation& s : stations) {
        const std::string station =
            "station '" + s.row.id + "' (line " + std::to_string(s.row.line) + "): ";
        if (s.radiusBeyondDem)
            reporter.warning(station + "its radius reaches beyond the DEM; the terrain there is "
                                       "left out");
        // The value is in the unit of --elevation-units, whose code is 1 or 2, so anything but 1
        // is printed as feet.
        if (s.elevationFromDem && o.verbose) {
            reporter.note(station + "elevation taken from the DEM: " +
                          formattedText("%.3f", s.elevation) +
                          (o.elevationUnitCode == 1 ? " m" : " ft"));
        }
    }
}

// `read`, `stations` and `badGrids` are references into the variants declared here, so those
// variants must neither be reassigned nor go out of scope before writeRun returns.
PrepOutcome prepareSteps(const PrepOptions& o, PrepReporter& reporter) {
    // Asked first, so that an unusable --out stops the run before the table and the DEM are read;
    // the path itself is needed again only at the end.
    auto targetOrFault = runDirectoryPlace(o.outDir);
    if (auto* fault = std::get_if<PrepFailure>(&targetOrFault))
        return *fault;
    // Comes before the table too, because the station file may be a vector layer that GDAL reads.
    initialiseGdal();
    auto readOrFault = readTable(o);
    if (auto* fault = std::get_if<PrepFailure>(&readOrFault))
        return *fault;
    const ReadTable& read = std::get<ReadTable>(readOrFault);
    OpenedDem opened;
    if (auto fault = openDem(o, read, opened))
        return *fault;
    auto stationsOrFault = placeStations(read.table, o, read.unitCode, *opened.mapping, *opened.dem);
    if (auto* fault = std::get_if<PrepFailure>(&stationsOrFault))
        return *fault;
    auto& stations = std::get<std::vector<PreparedStation>>(stationsOrFault);
    auto badGridsOrFault = sampleGrids(stations, o, read.unitCode, *opened.mapping, *opened.dem);
    if (auto* fault = std::get_if<PrepFailure>(&badGridsOrFault))
        return *fault;
    const auto& badGrids = std::get<std::vector<std::size_t>>(badGridsOrFault);
    // Applies --on-bad-grid: with stop a bad grid ends the run here. The places and tiles are
    // worked out after this step, from the stations as it leaves them.
    if (auto fault = settleBadGrids(stations, badGrids, o, read.unitCode, reporter))
        return *fault;
    auto placesOrFault = placesOf(stations, opened, read.unitCode, o);
    if (auto* fault = std::get_if<PrepFailure>(&placesOrFault))
        return *fault;
    const auto tiles = splitIntoTiles(groundPointsOf(stations, read.unitCode), o.tiles);
    reportPlacement(stations, o, reporter);
    // The initialisers are matched by position, so their order has to follow that of RunContents.
    const RunContents run{o,
                          read.table,
                          stations,
                          tiles,
                          std::get<std::vector<std::optional<Wgs84Place>>>(placesOrFault),
                          read.unitCode,
                          *opened.mapping,
                          *opened.dem};
    return writeRun(run, std::get<std::filesystem::path>(targetOrFault), reporter);
}

}  // namespace

PrepOutcome prepare(const PrepOptions& o, PrepReporter& reporter) {
    // Memory running out in any step ends as an ordinary failure; exceptions of other types pass
    // on to the caller.
    try {
        return prepareSteps(o, reporter);
    } catch (const std::bad_alloc&) {
        // The run directory being built is removed on the way out.
        return failure("not enough memory for the run (the elevation cells within reach of a "
                       "tile's stations are held to be ordered: a smaller --radius or more "
                       "--tiles)");
    }
}

}  // namespace korvel::prep
