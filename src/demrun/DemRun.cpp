#include "demrun/DemRun.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <variant>
#include <vector>

#include <ogr_spatialref.h>

#include "batch/BatchOptions.hpp"
#include "batch/Progress.hpp"
#include "batch/ResultsCsv.hpp"
#include "batch/StationRecord.hpp"
#include "batch/WrittenTogether.hpp"
#include "common/FormattedText.hpp"
#include "common/Settings.hpp"
#include "common/Units.hpp"
#include "demrun/AnomalyColumns.hpp"
#include "demrun/DemNodeFrame.hpp"
#include "demrun/DemRunOptions.hpp"
#include "demrun/GeodeticLatitudes.hpp"
#include "prep/DemSettings.hpp"
#include "prep/StationTable.hpp"
#include "projection/LambertConformalConic.hpp"
#include "run/Listing.hpp"
#include "run/StationReader.hpp"

namespace korvel::demrun {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Metres per foot (the international foot, exact).
constexpr double METRES_PER_FOOT = 0.3048;
// The model's name in the results table.
constexpr const char* MODEL_NAME = "dem_graded";
// Most nodes of a station's window: its circle is read at the DEM's own
// resolution, and a thread's workspace holds about 80 bytes a node (the
// elevation, its place in the frame and the moments of its blocks), so this
// bounds a thread's workspace at about 1.3 GB (a 10 km circle of a 10 m DEM
// takes 5 million nodes, a 50 km circle of a 1 arc-second DEM 12 million).
constexpr std::int64_t MAX_WINDOW_NODES = 16'000'000;
// The window reaches this much beyond the circle, as a fraction of the
// radius and in nodes, for the curvature of the mapping between the raster
// and the station's frame.
constexpr double WINDOW_MARGIN_FRACTION = 0.1;
constexpr double WINDOW_MARGIN_NODES = 3.0;

const std::vector<std::string> EXTRA_COLUMNS = {"model", "cells", "nodata_fraction",
                                                "dem_elevation_m"};

struct Failure {
    int status;
    std::string message;
};

// What a thread needs of GDAL and PROJ for itself: the raster and the
// mapping of positions (neither may be shared between threads).
struct DemContext {
    std::unique_ptr<prep::DemRaster> dem;
    std::unique_ptr<prep::PositionMapping> mapping;
    terrain::RasterWorkspace room;
};

// The run's settings, the same for every station.
struct RunSettings {
    const DemRunOptions* options = nullptr;
    int unitCode = UNIT_METERS;
    OGRSpatialReference stationsCrs;
};

std::variant<std::unique_ptr<DemContext>, Failure> openContext(const RunSettings& run) {
    auto demOrError = prep::DemRaster::open(run.options->demPath);
    if (auto* e = std::get_if<std::string>(&demOrError))
        return Failure{EXIT_NOT_ALL, *e};
    auto context = std::make_unique<DemContext>();
    context->dem = std::move(std::get<std::unique_ptr<prep::DemRaster>>(demOrError));
    auto mappingOrError =
        prep::PositionMapping::create(run.stationsCrs, run.unitCode, context->dem->crs());
    if (auto* e = std::get_if<std::string>(&mappingOrError))
        return Failure{EXIT_NOT_ALL, run.options->stationsPath + ": " + *e};
    context->mapping = std::move(std::get<std::unique_ptr<prep::PositionMapping>>(mappingOrError));
    return context;
}

// One station's outcome: its record for the tables and the model's values.
struct Outcome {
    StationRecord record;
    double missingFraction = 0.0;
    double demElevationKm = NaN;
    std::int64_t cells = 0;
    std::string warning;  // without the program's prefix; empty for none
};

double elevationKmOf(double value, int elevationUnitCode) {
    return value * (elevationUnitCode == 2 ? METRES_PER_FOOT : 1.0) / METRES_PER_KM;
}

// The station's place in the raster's node coordinates (node (c, r) at the
// centre of pixel (c, r)), trying the longitude a turn either way on a
// geographic raster; false when the station lies outside the raster's nodes.
bool placeInRaster(const DemContext& c, double x, double y, double& column, double& row,
                   double& shift) {
    const prep::DemRaster& dem = *c.dem;
    double xd = x, yd = y;
    c.mapping->toDem(1, &xd, &yd);
    if (!std::isfinite(xd) || !std::isfinite(yd))
        return false;
    const double turns[3] = {0.0, 360.0, -360.0};
    for (double turn : turns) {
        if (turn != 0.0 && !dem.crs().IsGeographic())
            break;
        double px = 0.0, py = 0.0;
        dem.pixelOf(xd + turn, yd, px, py);
        column = px - 0.5;
        row = py - 0.5;
        if (column >= 0.0 && row >= 0.0 && column <= dem.columns() - 1 && row <= dem.rows() - 1) {
            shift = turn;
            return true;
        }
    }
    return false;
}

// The station header as korvel would read it from a station file written for
// the station (grid type 0), with its derived values.
StationHeader headerOf(const prep::StationRow& row, const RunSettings& run, double radiusKm) {
    StationHeader h;
    h.stationId = row.id;
    h.stationId.resize(std::max<std::size_t>(h.stationId.size(), prep::MAX_STATION_ID_LENGTH), ' ');
    const bool geographic = run.unitCode == UNIT_GEOGRAPHIC;
    // Latitude, and longitude positive west, for geographic stations.
    h.x = geographic ? row.second : row.first;
    h.y = geographic ? 0.0 - row.first : row.second;
    h.unitCode = run.unitCode;
    h.elevationUnitCode = run.options->elevationUnitCode;
    h.gridType = 0;
    h.maxRadius = geographic ? radiusKm : radiusKm / KM_PER_UNIT[run.unitCode];
    h.radiusKm = radiusKm;
    h.binCount = static_cast<std::int32_t>(std::trunc(radiusKm)) + 1;
    return h;
}

// The window of nodes that holds the station's circle: the circle mapped
// into node coordinates by the local derivatives of the node frame, with a
// margin.
bool windowAround(const terrain::NodeFrame& frame, double column, double row, double radiusKm,
                  std::int64_t& c0, std::int64_t& r0, std::int64_t& c1, std::int64_t& r1) {
    const auto c = static_cast<std::int64_t>(std::llround(column));
    const auto r = static_cast<std::int64_t>(std::llround(row));
    double e[4], n[4];
    frame.place(c + 1, r, e[0], n[0]);
    frame.place(c - 1, r, e[1], n[1]);
    frame.place(c, r + 1, e[2], n[2]);
    frame.place(c, r - 1, e[3], n[3]);
    // d(east, north) / d(column, row)
    const double a = (e[0] - e[1]) * 0.5, b = (e[2] - e[3]) * 0.5;
    const double cc = (n[0] - n[1]) * 0.5, d = (n[2] - n[3]) * 0.5;
    const double det = a * d - b * cc;
    if (!std::isfinite(det) || det == 0.0)
        return false;
    // Rows of the inverse: d(column) and d(row) per km east and north.
    const double reach = radiusKm * (1.0 + WINDOW_MARGIN_FRACTION);
    const double halfColumns = reach * std::hypot(d, b) / std::fabs(det) + WINDOW_MARGIN_NODES;
    const double halfRows = reach * std::hypot(cc, a) / std::fabs(det) + WINDOW_MARGIN_NODES;
    if (!(halfColumns * halfRows * 4.0 < static_cast<double>(MAX_WINDOW_NODES)))
        return false;
    c0 = static_cast<std::int64_t>(std::floor(column - halfColumns));
    c1 = static_cast<std::int64_t>(std::ceil(column + halfColumns)) + 1;
    r0 = static_cast<std::int64_t>(std::floor(row - halfRows));
    r1 = static_cast<std::int64_t>(std::ceil(row + halfRows)) + 1;
    return true;
}

// Reads the window's nodes, km; NaN for no data and beyond the raster.
bool readWindow(DemContext& context, int elevationUnitCode, std::int64_t c0, std::int64_t r0,
                std::int64_t c1, std::int64_t r1, terrain::DemWindow& w, std::string& message) {
    prep::DemRaster& dem = *context.dem;
    w.firstColumn = c0;
    w.firstRow = r0;
    w.columns = c1 - c0;
    w.rows = r1 - r0;
    w.elevationKm.assign(static_cast<std::size_t>(w.columns * w.rows), NaN);
    prep::PixelWindow inside;
    inside.col0 = static_cast<int>(std::max<std::int64_t>(c0, 0));
    inside.row0 = static_cast<int>(std::max<std::int64_t>(r0, 0));
    inside.col1 = static_cast<int>(std::min<std::int64_t>(c1, dem.columns()));
    inside.row1 = static_cast<int>(std::min<std::int64_t>(r1, dem.rows()));
    if (inside.empty())
        return true;
    if (!dem.readWindow(inside, nullptr, nullptr, message))
        return false;
    const std::vector<double>& values = dem.windowValues();
    const std::int64_t width = inside.col1 - inside.col0;
    for (int r = inside.row0; r < inside.row1; ++r) {
        const double* stored = &values[static_cast<std::size_t>((r - inside.row0) * width)];
        double* node =
            &w.elevationKm[static_cast<std::size_t>((r - r0) * w.columns + (inside.col0 - c0))];
        for (std::int64_t c = 0; c < width; ++c) {
            if (!dem.isNoData(stored[c]))
                node[c] = elevationKmOf(stored[c], elevationUnitCode);
        }
    }
    return true;
}

std::string percentText(double fraction) {
    return formattedText("%.1f %%", 100.0 * fraction);
}

Outcome computeStation(const prep::StationRow& row, int number, const RunSettings& run,
                       DemContext& context, const LambertConformalConic& cone) {
    const DemRunOptions& o = *run.options;
    Outcome out;
    const double radiusKm =
        std::clamp(row.radiusKm.value_or(o.radiusKm), MIN_RADIUS_KM, MAX_RADIUS_KM);
    StationHeader h = headerOf(row, run, radiusKm);
    out.record.number = number;
    const std::string name = "station " + std::to_string(number) + " (" + row.id + ")";
    auto notComputed = [&](StationStatus status, const std::string& why) {
        out.record.station = h;
        out.record.status = status;
        out.warning = o.stationsPath + ": " + name + ": " + why + "; not computed";
        return out;
    };
    h.elevationKm = elevationKmOf(row.elevation.value_or(0.0), o.elevationUnitCode);
    h.elevation = row.elevation.value_or(0.0);

    double column = 0.0, nodeRow = 0.0, shift = 0.0;
    if (!placeInRaster(context, h.x, h.y, column, nodeRow, shift))
        return notComputed(StationStatus::OutsideDem, "lies outside the DEM " + o.demPath);
    const auto frame = StationFrame::forStation(h, cone);
    if (!frame)
        return notComputed(StationStatus::OutsideDem, "has no local frame (a pole)");
    h.stationXkm = frame->stationXkm();
    h.stationYkm = frame->stationYkm();
    DemNodeFrame nodes(*context.dem, *context.mapping, shift, *frame);

    std::int64_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!windowAround(nodes, column, nodeRow, radiusKm, c0, r0, c1, r1))
        return notComputed(StationStatus::DemWindowTooLarge,
                           "its circle holds more DEM cells than a station may take (" +
                               std::to_string(MAX_WINDOW_NODES) +
                               "): a smaller radius or a coarser DEM");
    nodes.prepare(c0, r0, c1, r1);
    terrain::DemWindow window;
    std::string message;
    if (!readWindow(context, o.elevationUnitCode, c0, r0, c1, r1, window, message))
        return notComputed(StationStatus::NoDemAtStation, o.demPath + ": " + message);
    out.demElevationKm = terrain::bilinearElevation(window, column, nodeRow);
    if (!row.elevation) {
        if (std::isnan(out.demElevationKm))
            return notComputed(StationStatus::NoDemAtStation,
                               "has no elevation and the DEM holds no value at its position");
        h.elevationKm = out.demElevationKm;
        h.elevation =
            out.demElevationKm * METRES_PER_KM / (o.elevationUnitCode == 2 ? METRES_PER_FOOT : 1.0);
    }

    terrain::RasterStation station;
    station.column = column;
    station.row = nodeRow;
    station.elevationKm = h.elevationKm;
    station.radiusKm = radiusKm;
    station.rockDensity = o.rockDensity;
    station.waterDensity = o.waterDensity;
    const terrain::RasterCorrection tc =
        terrain::rasterTerrainCorrection(window, nodes, station, terrain::Grading{}, context.room);
    out.record.station = h;
    if (tc.status == terrain::RasterStatus::NoDemAtStation)
        return notComputed(StationStatus::NoDemAtStation, "the DEM has no data at the station");
    out.missingFraction = tc.missingFraction;
    out.cells = tc.cells;
    out.record.result.pointCount =
        static_cast<std::int32_t>(std::min<std::int64_t>(tc.cells, INT32_MAX));
    out.record.result.terrainCorrection = tc.terrainCorrection;
    out.record.result.histogram = tc.histogram;
    out.record.status = computedStatus(h, out.record.result);
    if (out.record.status != StationStatus::Ok)
        return notComputed(out.record.status, std::string(statusName(out.record.status)));
    if (100.0 * tc.missingFraction > o.partialPercent) {
        out.record.status = StationStatus::PartialDem;
        out.warning = o.stationsPath + ": " + name + ": " + percentText(tc.missingFraction) +
                      " of its circle (radius " + formattedText("%g", radiusKm) +
                      " km) has no data in the DEM; computed from the rest (partial_dem)";
    }
    // The station stands on the surface at its surveyed elevation; a large
    // step to the DEM around it is most often an error of one or the other.
    const double misfitM = (h.elevationKm - tc.demElevationKm) * METRES_PER_KM;
    if (std::fabs(misfitM) > o.misfitWarningM) {
        const std::string misfit = o.stationsPath + ": " + name + ": its elevation, " +
                                   formattedText("%.3f", h.elevationKm * METRES_PER_KM) +
                                   " m, lies " + formattedText("%.1f", std::fabs(misfitM)) + " m " +
                                   (misfitM > 0.0 ? "above" : "below") +
                                   " the DEM's at its place, " +
                                   formattedText("%.3f", tc.demElevationKm * METRES_PER_KM) +
                                   " m (computed with its own elevation)";
        out.warning = out.warning.empty()
                          ? misfit
                          : out.warning + "\n" + std::string(PROGRAM_PREFIX) + misfit;
    }
    return out;
}

std::vector<std::string> extraFields(const Outcome& o) {
    const bool computed = isComputed(o.record.status);
    return {MODEL_NAME, computed ? std::to_string(o.cells) : std::string(),
            computed ? formattedText("%.6f", o.missingFraction) : std::string(),
            std::isnan(o.demElevationKm) ? std::string()
                                         : formattedText("%.3f", o.demElevationKm * METRES_PER_KM)};
}

// What the run knows of a station for its anomaly: the elevation it used
// (surveyed, or the DEM's when the table has none), the terrain correction
// of a computed station.
AnomalyStation anomalyStationOf(const prep::StationRow& row, const Outcome& o,
                                double geodeticLatitude, const DemRunOptions& options) {
    AnomalyStation s;
    s.geodeticLatitudeDegrees = geodeticLatitude;
    if (row.elevation || !std::isnan(o.demElevationKm))
        s.heightM = o.record.station.elevationKm * METRES_PER_KM;
    s.rockDensity = options.rockDensity;
    if (isComputed(o.record.status))
        s.tcInnerMgal = o.record.result.terrainCorrection;
    return s;
}

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

// The progress line on a terminal: stations done of the table's, counted in
// place at most every PROGRESS_INTERVAL_S seconds, erased at the end.
class DemProgress {
  public:
    DemProgress(BatchMachine& machine, std::int64_t total)
        : machine_(machine), total_(total), start_(machine.seconds()) {}
    void stationDone() {
        if (!machine_.outIsTerminal)
            return;
        std::lock_guard lock(mutex_);
        ++done_;
        const double now = machine_.seconds();
        if (shown_ && now - lastShown_ < PROGRESS_INTERVAL_S && done_ != total_)
            return;
        machine_.writeOut(std::string(ERASE_LINE) + progressLine(done_, total_, now - start_));
        shown_ = true;
        lastShown_ = now;
    }
    void finish() {
        if (shown_)
            machine_.writeOut(ERASE_LINE);
        shown_ = false;
    }

  private:
    // Seconds between two counts of the line.
    static constexpr double PROGRESS_INTERVAL_S = 0.2;
    // Back to the line's start and clear it.
    static constexpr std::string_view ERASE_LINE = "\r\x1b[K";
    BatchMachine& machine_;
    std::mutex mutex_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    double start_;
    double lastShown_ = 0.0;
    bool shown_ = false;
};

// A file beside the results table.
std::string besideResults(const std::string& csv, const char* name) {
    const std::filesystem::path p(csv);
    return (p.parent_path() / name).string();
}

// The summary listing of the run, as korvel writes it for a run directory:
// its header (the station table and the DEM named as the station and
// elevation files, no printer codes) and a page for every computed station.
std::string listingOf(const DemRunOptions& o, const std::vector<Outcome>& outcomes,
                      const RunDate& date) {
    Settings settings = builtInSettings();
    settings.stationFileName = padName(o.stationsPath);
    settings.elevationFileName = padName(o.demPath);
    settings.summaryFileName = padName(besideResults(o.csvFile, "SUMMARY.LST"));
    settings.rockDensity = o.rockDensity;
    settings.waterDensity = o.waterDensity;
    settings.initCodes = settings.compressOnCodes = settings.compressOffCodes = PrinterCodeSet{};
    const PrinterStrings codes = buildPrinterStrings(settings);
    std::string listing = composeSummaryHeader(codes, settings, date);
    std::int32_t page = 0;
    for (const Outcome& outcome : outcomes) {
        if (isComputed(outcome.record.status))
            listing += composeStationPage(codes, outcome.record.station, outcome.record.result,
                                          ++page, date);
    }
    return listing;
}

}  // namespace

int runDemProgram(std::span<const std::string_view> args, BatchMachine& machine) {
    const ParsedDemRunOptions parsed = parseDemRunOptions(args);
    if (!parsed.options) {
        machine.writeErr(std::string(PROGRAM_PREFIX) + parsed.error + "\n" + demRunUsage());
        return EXIT_USAGE;
    }
    if (parsed.options->help) {
        machine.writeOut(demRunUsage());
        return EXIT_ALL_COMPUTED;
    }
    return runDem(*parsed.options, machine);
}

std::optional<int> runDemDirectories(std::span<const std::string_view> args,
                                     BatchMachine& machine) {
    const ParsedOptions parsed = parseBatchOptions(args);
    if (!parsed.options || parsed.options->help)
        return std::nullopt;
    const BatchOptions& b = *parsed.options;
    std::size_t fromDem = 0;
    for (const std::string& dir : b.runDirs) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(dir) / prep::DEM_SETTINGS_FILE_NAME,
                                    error))
            ++fromDem;
    }
    if (fromDem == 0)
        return std::nullopt;
    auto usage = [&](const std::string& message) {
        machine.writeErr(std::string(PROGRAM_PREFIX) + message + "\n");
        return EXIT_USAGE;
    };
    if (fromDem != b.runDirs.size())
        return usage("run directories computed from their DEM (" +
                     std::string(prep::DEM_SETTINGS_FILE_NAME) +
                     ") and from elevation files are run by separate invocations");
    if (b.csvFile || b.mapFile)
        return usage(
            "--csv and --map are not available for run directories computed from "
            "their DEM: each writes results.csv, bins.csv and SUMMARY.LST of its own");
    int status = EXIT_ALL_COMPUTED;
    for (const std::string& dir : b.runDirs) {
        const std::filesystem::path root(dir);
        const std::string settingsPath = (root / prep::DEM_SETTINGS_FILE_NAME).string();
        const auto text = readText(settingsPath);
        if (!text) {
            machine.writeErr(std::string(PROGRAM_PREFIX) + settingsPath + ": cannot be read\n");
            status = std::max(status, EXIT_NOT_ALL);
            continue;
        }
        auto settingsOrError = prep::parseDemSettings(*text);
        if (auto* e = std::get_if<std::string>(&settingsOrError)) {
            machine.writeErr(std::string(PROGRAM_PREFIX) + settingsPath + ": " + *e + "\n");
            status = std::max(status, EXIT_NOT_ALL);
            continue;
        }
        const prep::DemSettings& d = std::get<prep::DemSettings>(settingsOrError);
        auto inDir = [&](const std::string& path) {
            return std::filesystem::path(path).is_absolute() ? path : (root / path).string();
        };
        DemRunOptions o;
        o.stationsPath = inDir(d.stations);
        o.demPath = inDir(d.dem);
        o.radiusKm = d.radiusKm;
        o.unitCode = d.unitCode;
        o.elevationUnitCode = d.elevationUnitCode;
        o.stationsCrs = d.stationsCrs;
        o.rockDensity = d.rockDensity;
        o.waterDensity = d.waterDensity;
        o.csvFile = (root / "results.csv").string();
        o.quiet = b.quiet;
        status = std::max(status, runDem(o, machine));
    }
    return status;
}

int runDem(const DemRunOptions& o, BatchMachine& machine) {
    auto fail = [&](int status, const std::string& message) {
        machine.writeErr(std::string(PROGRAM_PREFIX) + message + "\n");
        return status;
    };

    // Outputs never replace an input, nor each other.
    const std::string binsPath = besideResults(o.csvFile, "bins.csv");
    const std::string listingPath = besideResults(o.csvFile, "SUMMARY.LST");
    if (std::filesystem::path(o.csvFile).filename() == "bins.csv")
        return fail(EXIT_USAGE,
                    "--csv cannot be named bins.csv: the bins table is written beside it");
    const std::pair<std::string, std::string> inputs[] = {{o.stationsPath, "the station table"},
                                                          {o.demPath, "the DEM"}};
    for (const std::string& output : {o.csvFile, binsPath, listingPath}) {
        const auto key = machine.files.identity(output);
        for (const auto& [input, what] : inputs) {
            if (key && key == machine.files.identity(input))
                return fail(EXIT_USAGE, output + " is the same file as " + input + " (" + what +
                                            "); nothing was run");
        }
    }

    const auto text = readText(o.stationsPath);
    if (!text)
        return fail(EXIT_NOT_ALL, o.stationsPath + ": cannot be read");
    auto tableOrError = prep::readStationTable(*text);
    if (auto* e = std::get_if<prep::TableError>(&tableOrError))
        return fail(EXIT_NOT_ALL, o.stationsPath + ":" +
                                      (e->line > 0 ? std::to_string(e->line) + ":" : "") + " " +
                                      e->message);
    const prep::StationTable table = std::get<prep::StationTable>(std::move(tableOrError));
    const bool geographic = table.columns == prep::PositionColumns::Geographic;

    RunSettings run;
    run.options = &o;
    run.unitCode = geographic ? UNIT_GEOGRAPHIC : UNIT_METERS;
    if (o.unitCode) {
        if (geographic != (*o.unitCode == UNIT_GEOGRAPHIC))
            return fail(EXIT_USAGE,
                        o.stationsPath + (geographic ? ": lon and lat columns are in degrees; "
                                                       "--units must be geographic or left out"
                                                     : ": x and y columns cannot be geographic"));
        run.unitCode = *o.unitCode;
    }
    prep::initialiseGdal();
    // The first context checks the raster and the table's CRS before any station.
    auto firstOrError = [&]() -> std::variant<std::unique_ptr<DemContext>, Failure> {
        auto demOrError = prep::DemRaster::open(o.demPath);
        if (auto* e = std::get_if<std::string>(&demOrError))
            return Failure{EXIT_NOT_ALL, *e};
        const auto& dem = *std::get<std::unique_ptr<prep::DemRaster>>(demOrError);
        if (o.stationsCrs) {
            if (run.stationsCrs.SetFromUserInput(o.stationsCrs->c_str()) != OGRERR_NONE)
                return Failure{EXIT_USAGE,
                               "--stations-crs '" + *o.stationsCrs + "' is no CRS GDAL/PROJ know"};
        } else if (geographic) {
            run.stationsCrs.SetWellKnownGeogCS("WGS84");
        } else {
            run.stationsCrs = dem.crs();
        }
        return openContext(run);
    }();
    if (auto* f = std::get_if<Failure>(&firstOrError))
        return fail(f->status, f->message);

    // The stations on every core, each thread with its own raster and mapping.
    const std::size_t n = table.rows.size();
    std::vector<Outcome> outcomes(n);
    const unsigned threads = static_cast<unsigned>(
        std::clamp<std::size_t>(n, 1, static_cast<std::size_t>(std::max(machine.cores, 1))));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> contextFailed{false};
    std::string contextFailure;
    const LambertConformalConic cone;
    DemProgress progress(machine, static_cast<std::int64_t>(n));
    auto work = [&](std::unique_ptr<DemContext> context) {
        if (!context) {
            auto opened = openContext(run);
            if (auto* f = std::get_if<Failure>(&opened)) {
                if (!contextFailed.exchange(true))
                    contextFailure = f->message;
                return;
            }
            context = std::move(std::get<std::unique_ptr<DemContext>>(opened));
        }
        for (std::size_t i = next++; i < n; i = next++) {
            outcomes[i] =
                computeStation(table.rows[i], static_cast<int>(i + 1), run, *context, cone);
            progress.stationDone();
        }
    };
    {
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work, nullptr);
        work(std::move(std::get<std::unique_ptr<DemContext>>(firstOrError)));
        for (std::thread& t : pool)
            t.join();
    }
    progress.finish();
    if (contextFailed)
        return fail(EXIT_NOT_ALL, contextFailure);

    // With observed gravity, the anomaly's columns after the model's.
    std::vector<std::string> columns = EXTRA_COLUMNS;
    std::vector<double> latitudes;
    if (table.hasGravity) {
        columns.insert(columns.end(), anomalyColumnNames().begin(), anomalyColumnNames().end());
        latitudes = geodeticLatitudes(table, run.stationsCrs, run.unitCode);
        latitudes.resize(n, NaN);
    }
    std::string results = resultsHeader(columns);
    std::string bins = binsHeader();
    std::size_t full = 0, partial = 0, notComputed = 0, withoutAnomaly = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Outcome& outcome = outcomes[i];
        std::vector<std::string> fields = extraFields(outcome);
        std::string anomalyFault;
        if (table.hasGravity) {
            AnomalyCells cells = anomalyCells(
                table.rows[i], anomalyStationOf(table.rows[i], outcome, latitudes[i], o));
            fields.insert(fields.end(), cells.fields.begin(), cells.fields.end());
            if (!cells.fault.empty()) {
                ++withoutAnomaly;
                anomalyFault = o.stationsPath + ": station " + std::to_string(i + 1) + " (" +
                               table.rows[i].id + "): " + cells.fault + "; no anomaly";
            }
        }
        appendResultRecord(results, o.stationsPath, outcome.record, fields);
        appendBinRecords(bins, o.stationsPath, outcome.record);
        if (!outcome.warning.empty())
            machine.writeErr(std::string(PROGRAM_PREFIX) + outcome.warning + "\n");
        if (!anomalyFault.empty())
            machine.writeErr(std::string(PROGRAM_PREFIX) + anomalyFault + "\n");
        if (outcome.record.status == StationStatus::Ok)
            ++full;
        else if (outcome.record.status == StationStatus::PartialDem)
            ++partial;
        else
            ++notComputed;
    }
    const std::size_t notWritten =
        writeTogether({{o.csvFile, results},
                       {binsPath, bins},
                       {listingPath, listingOf(o, outcomes, machine.clock.today())}},
                      machine);
    if (!o.quiet) {
        std::string line = std::string(PROGRAM_PREFIX) + std::to_string(n) +
                           (n == 1 ? " station" : " stations") + " from " + o.demPath + ": " +
                           std::to_string(full) + " computed, " + std::to_string(partial) +
                           " partial, " + std::to_string(notComputed) + " not computed";
        if (withoutAnomaly > 0)
            line += "; " + std::to_string(withoutAnomaly) + " without an anomaly";
        if (notWritten > 0)
            line += "; " + std::to_string(notWritten) + (notWritten == 1 ? " file" : " files") +
                    " not written";
        machine.writeOut(line + "\n");
    }
    return full == n && withoutAnomaly == 0 && notWritten == 0 ? EXIT_ALL_COMPUTED : EXIT_NOT_ALL;
}

}  // namespace korvel::demrun
