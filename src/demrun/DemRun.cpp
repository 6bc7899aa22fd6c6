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
#include "batch/SurveyMap.hpp"
#include "batch/WrittenTogether.hpp"
#include "common/FormattedText.hpp"
#include "common/Settings.hpp"
#include "common/Units.hpp"
#include "common/Version.hpp"
#include "demrun/AnomalyColumns.hpp"
#include "demrun/CoarserRaster.hpp"
#include "demrun/DemElevation.hpp"
#include "demrun/DemNodeFrame.hpp"
#include "demrun/DemRelief.hpp"
#include "demrun/DemRunOptions.hpp"
#include "demrun/DemTileCache.hpp"
#include "demrun/GeodeticLatitudes.hpp"
#include "demrun/OsrMapPlane.hpp"
#include "platform/TextFile.hpp"
#include "prep/DemSettings.hpp"
#include "prep/StationLayer.hpp"
#include "prep/StationTable.hpp"
#include "prep/StationsCrs.hpp"
#include "projection/LambertConformalConic.hpp"
#include "run/Listing.hpp"
#include "run/StationReader.hpp"
#include "terrain/CurvedEarth.hpp"

namespace korvel::demrun {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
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

const std::vector<std::string> EXTRA_COLUMNS = {
    "model",         "cells",         "nodata_fraction", "dem_elevation_m",
    "tc_inner_mgal", "tc_outer_mgal", "tc_total_mgal",   "far_nodata_fraction"};

// The raster's tiles kept for the stations of a run, bytes: with GDAL's own
// cache of blocks, the run's memory beside the threads' workspaces.
constexpr std::size_t TILE_CACHE_BYTES = std::size_t{512} << 20;

struct Failure {
    int status;
    std::string message;
};

// What a thread needs of GDAL and PROJ for itself: the raster and the
// mapping of positions (neither may be shared between threads).
struct DemContext {
    std::unique_ptr<prep::DemRaster> dem;
    std::unique_ptr<prep::PositionMapping> mapping;
    // The far zone's raster and mapping (when the run has a far zone).
    std::unique_ptr<prep::DemRaster> farDem;
    std::unique_ptr<prep::PositionMapping> farMapping;
    // Projected stations to longitude and latitude of their datum (for the
    // Earth's radius at the station; none for geographic stations).
    std::unique_ptr<prep::PositionMapping> toGeographic;
    terrain::RasterWorkspace room;
};

// The run's settings, the same for every station.
struct RunSettings {
    const DemRunOptions* options = nullptr;
    int unitCode = UNIT_METERS;
    OGRSpatialReference stationsCrs;
    // The far zone's raster (with a far zone): --far-dem, or the DEM averaged
    // over blocks of farFactor x farFactor cells (1: the DEM itself).
    std::string farPath;
    int farFactor = 1;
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
    if (run.options->outerRadiusKm) {
        auto farOrError = prep::DemRaster::open(run.farPath);
        if (auto* e = std::get_if<std::string>(&farOrError))
            return Failure{EXIT_NOT_ALL, run.farFactor > 1
                                             ? run.options->demPath +
                                                   ": GDAL cannot read it averaged for the far zone"
                                             : *e};
        context->farDem = std::move(std::get<std::unique_ptr<prep::DemRaster>>(farOrError));
        auto farMappingOrError =
            prep::PositionMapping::create(run.stationsCrs, run.unitCode, context->farDem->crs());
        if (auto* e = std::get_if<std::string>(&farMappingOrError))
            return Failure{EXIT_NOT_ALL, run.options->stationsPath + ": " + *e};
        context->farMapping =
            std::move(std::get<std::unique_ptr<prep::PositionMapping>>(farMappingOrError));
    }
    if (run.options->curvature && run.unitCode != UNIT_GEOGRAPHIC) {
        std::unique_ptr<OGRSpatialReference> geographic(run.stationsCrs.CloneGeogCS());
        if (!geographic)
            return Failure{EXIT_NOT_ALL, run.options->stationsPath +
                                             ": its CRS has no datum to find the latitude in"};
        auto toGeographicOrError =
            prep::PositionMapping::create(run.stationsCrs, run.unitCode, *geographic);
        if (auto* e = std::get_if<std::string>(&toGeographicOrError))
            return Failure{EXIT_NOT_ALL, run.options->stationsPath + ": " + *e};
        context->toGeographic =
            std::move(std::get<std::unique_ptr<prep::PositionMapping>>(toGeographicOrError));
    }
    return context;
}

// One station's outcome: its record for the tables and the model's values.
struct Outcome {
    StationRecord record;
    double innerCorrection = 0.0;           // mGal, to the radius
    std::optional<double> outerCorrection;  // mGal, from the radius to the outer radius
    double farMissingFraction = 0.0;
    double missingFraction = 0.0;
    double demElevationKm = NaN;
    std::int64_t cells = 0;
    std::string warning;  // without the program's prefix; empty for none
};

// The station's place in the raster's node coordinates (node (c, r) at the
// centre of pixel (c, r)), trying the longitude a turn either way on a
// geographic raster; false when the station lies outside the raster's nodes.
bool placeInRaster(const prep::DemRaster& dem, const prep::PositionMapping& mapping, double x,
                   double y, double& column, double& row, double& shift) {
    double xd = x, yd = y;
    mapping.toDem(1, &xd, &yd);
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
    h.binCount = std::min(static_cast<std::int32_t>(std::trunc(radiusKm)) + 1, MAX_BINS);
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

// The tiles of the run's rasters, shared by its threads: the DEM's, and the
// far zone's raster's when the run has a far zone.
struct RunCaches {
    DemTileCache& dem;
    DemTileCache* far;
};

// Reads nodes of the raster as km, NaN for no data: a tile of the shared
// cache, read with the calling thread's raster.
bool readTile(prep::DemRaster& dem, int elevationUnitCode, std::int64_t c0, std::int64_t r0,
              std::int64_t c1, std::int64_t r1, std::vector<double>& km, std::string& message) {
    prep::PixelWindow pixels;
    pixels.col0 = static_cast<int>(c0);
    pixels.row0 = static_cast<int>(r0);
    pixels.col1 = static_cast<int>(c1);
    pixels.row1 = static_cast<int>(r1);
    if (!dem.readWindow(pixels, nullptr, nullptr, message))
        return false;
    const std::vector<double>& values = dem.windowValues();
    km.resize(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        km[k] = dem.isNoData(values[k]) ? NaN : elevationKmOf(values[k], elevationUnitCode);
    return true;
}

// Reads the window's nodes, km; NaN for no data and beyond the raster.
bool readWindow(prep::DemRaster& dem, DemTileCache& cache, int elevationUnitCode, std::int64_t c0,
                std::int64_t r0, std::int64_t c1, std::int64_t r1, terrain::DemWindow& w,
                std::string& message) {
    w.firstColumn = c0;
    w.firstRow = r0;
    w.columns = c1 - c0;
    w.rows = r1 - r0;
    w.elevationKm.assign(static_cast<std::size_t>(w.columns * w.rows), NaN);
    return cache.fill(
        w,
        [&](std::int64_t tc0, std::int64_t tr0, std::int64_t tc1, std::int64_t tr1,
            std::vector<double>& km, std::string& why) {
            return readTile(dem, elevationUnitCode, tc0, tr0, tc1, tr1, km, why);
        },
        message);
}

// The stations' indices along a Z-order curve through their positions in the
// table (a station's neighbours on the curve are mostly its neighbours on the
// ground); ties in table order.
std::vector<std::size_t> neighboursTogether(const std::vector<prep::StationRow>& rows) {
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const prep::StationRow& r : rows) {
        x0 = std::min(x0, r.first);
        x1 = std::max(x1, r.first);
        y0 = std::min(y0, r.second);
        y1 = std::max(y1, r.second);
    }
    // Positions quantised to 2^16 steps a side, their bits interleaved.
    auto quantised = [](double v, double lo, double hi) -> std::uint64_t {
        const double f = hi > lo ? (v - lo) / (hi - lo) : 0.0;
        return static_cast<std::uint64_t>(std::clamp(f, 0.0, 1.0) * 65535.0);
    };
    auto spread = [](std::uint64_t v) {
        std::uint64_t s = 0;
        for (int bit = 0; bit < 16; ++bit)
            s |= ((v >> bit) & 1u) << (2 * bit);
        return s;
    };
    std::vector<std::pair<std::uint64_t, std::size_t>> keyed(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keyed[i] = {spread(quantised(rows[i].first, x0, x1)) |
                        (spread(quantised(rows[i].second, y0, y1)) << 1),
                    i};
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        order[i] = keyed[i].second;
    return order;
}

std::string percentText(double fraction) {
    return formattedText("%.1f %%", 100.0 * fraction);
}

// The station's latitude (degrees) in its datum: its own for geographic
// stations, through the datum's longitude and latitude otherwise.
std::optional<double> stationLatitude(const DemContext& context, const StationHeader& h) {
    if (h.unitCode == UNIT_GEOGRAPHIC)
        return h.x;
    double x = h.x, y = h.y;
    context.toGeographic->toDem(1, &x, &y);
    if (!std::isfinite(y))
        return std::nullopt;
    return y;
}

// The far zone of a station (the annulus of `far`) from the far raster: its
// window about the station, wherever the station lies on that raster; a
// message when the window would be too large.
std::optional<terrain::RasterCorrection> farZone(DemContext& context, DemTileCache& farCache,
                                                 const StationHeader& h, terrain::RasterStation far,
                                                 int elevationUnitCode, const std::string& farPath,
                                                 const LambertConformalConic& cone,
                                                 std::string& why) {
    const prep::DemRaster& dem = *context.farDem;
    double column = 0.0, row = 0.0, shift = 0.0;
    if (!placeInRaster(dem, *context.farMapping, h.x, h.y, column, row, shift)) {
        // Beyond the far raster's nodes: its window as the raster's own
        // coordinates place it (the nodes beyond the raster have no data).
        double xd = h.x, yd = h.y;
        context.farMapping->toDem(1, &xd, &yd);
        double px = NaN, py = NaN;
        if (std::isfinite(xd) && std::isfinite(yd))
            dem.pixelOf(xd, yd, px, py);
        column = px - 0.5;
        row = py - 0.5;
        shift = 0.0;
        if (!(std::fabs(column) < 1e9 && std::fabs(row) < 1e9)) {
            why = "has no place on the far zone's raster";
            return std::nullopt;
        }
    }
    const auto frame = StationFrame::forStation(h, cone);
    if (!frame) {
        why = "has no local frame (a pole)";
        return std::nullopt;
    }
    DemNodeFrame nodes(dem, *context.farMapping, shift, *frame);
    std::int64_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!windowAround(nodes, column, row, far.radiusKm, c0, r0, c1, r1)) {
        why = "its far zone holds more cells than a station may take (" +
              std::to_string(MAX_WINDOW_NODES) + "): a coarser --far-dem";
        return std::nullopt;
    }
    nodes.prepare(c0, r0, c1, r1);
    terrain::DemWindow window;
    std::string message;
    if (!readWindow(*context.farDem, farCache, elevationUnitCode, c0, r0, c1, r1, window,
                    message)) {
        why = farPath + ": " + message;
        return std::nullopt;
    }
    far.column = column;
    far.row = row;
    return terrain::rasterTerrainCorrection(window, nodes, far, terrain::Grading{}, context.room);
}

Outcome computeStation(const prep::StationRow& row, int number, const RunSettings& run,
                       DemContext& context, const RunCaches& caches,
                       const LambertConformalConic& cone) {
    const DemRunOptions& o = *run.options;
    Outcome out;
    const double radiusKm =
        std::clamp(row.radiusKm.value_or(o.radiusKm), MIN_RADIUS_KM, largestRadiusKm(o.curvature));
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
    if (!placeInRaster(*context.dem, *context.mapping, h.x, h.y, column, nodeRow, shift))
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
    if (!readWindow(*context.dem, caches.dem, o.elevationUnitCode, c0, r0, c1, r1, window, message))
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
    if (o.curvature) {
        const auto latitude = stationLatitude(context, h);
        if (!latitude)
            return notComputed(StationStatus::OutsideDem, "has no latitude in its datum");
        station.earthRadiusKm = terrain::gaussianRadiusKm(*latitude);
    }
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
    out.innerCorrection = tc.terrainCorrection;
    if (o.outerRadiusKm && *o.outerRadiusKm > radiusKm) {
        terrain::RasterStation far = station;
        far.innerRadiusKm = radiusKm;
        far.radiusKm = *o.outerRadiusKm;
        std::string why;
        const auto outer = farZone(context, *caches.far, h, far, o.elevationUnitCode,
                                   o.farDemPath.value_or(o.demPath), cone, why);
        if (!outer)
            return notComputed(StationStatus::DemWindowTooLarge, why);
        out.outerCorrection = outer->terrainCorrection;
        out.farMissingFraction = outer->missingFraction;
    } else if (o.outerRadiusKm) {
        out.outerCorrection = 0.0;
    }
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
    if (100.0 * out.farMissingFraction > o.partialPercent) {
        out.record.status = StationStatus::PartialDem;
        const std::string far =
            o.stationsPath + ": " + name + ": " + percentText(out.farMissingFraction) +
            " of its far zone (" + formattedText("%g", radiusKm) + " to " +
            formattedText("%g", *o.outerRadiusKm) + " km) has no data in " +
            o.farDemPath.value_or(o.demPath) + "; computed from the rest (partial_dem)";
        out.warning =
            out.warning.empty() ? far : out.warning + "\n" + std::string(PROGRAM_PREFIX) + far;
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
    const bool far = computed && o.outerCorrection.has_value();
    return {MODEL_NAME,
            computed ? std::to_string(o.cells) : std::string(),
            computed ? formattedText("%.6f", o.missingFraction) : std::string(),
            std::isnan(o.demElevationKm) ? std::string()
                                         : formattedText("%.3f", o.demElevationKm * METRES_PER_KM),
            computed ? formattedText("%.6f", o.innerCorrection) : std::string(),
            far ? formattedText("%.6f", *o.outerCorrection) : std::string(),
            computed ? formattedText("%.6f", o.innerCorrection + o.outerCorrection.value_or(0.0))
                     : std::string(),
            far ? formattedText("%.6f", o.farMissingFraction) : std::string()};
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
    if (isComputed(o.record.status)) {
        s.tcInnerMgal = o.record.result.terrainCorrection;
        s.tcOuterMgal = o.outerCorrection;
    }
    return s;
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

// The map of the run: the computed stations over the DEM's shaded relief.
MapDrawing mapOf(const DemRunOptions& o, const RunSettings& run, const prep::StationTable& table,
                 const std::vector<Outcome>& outcomes) {
    const bool geographic = run.unitCode == UNIT_GEOGRAPHIC;
    std::vector<MapStation> stations;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& outcome = outcomes[i];
        if (!isComputed(outcome.record.status))
            continue;
        const prep::StationRow& row = table.rows[i];
        MapStation& s = stations.emplace_back();
        s.geographic = geographic;
        if (geographic) {
            s.place = {row.first, row.second};
        } else {
            s.eastKm = row.first * KM_PER_UNIT[run.unitCode];
            s.northKm = row.second * KM_PER_UNIT[run.unitCode];
        }
        s.correction = outcome.record.result.terrainCorrection;
        s.label = "station " + std::to_string(outcome.record.number) + " " + row.id;
        s.shortLabel = row.id;
    }
    const DemRelief relief(o.demPath, run.stationsCrs, run.unitCode, o.elevationUnitCode);
    MapOptions options;
    options.labels = o.mapLabels;
    options.outline = o.mapOutline;
    options.planeMaker = mapPlanesOn(run.stationsCrs);
    options.relief = &relief;
    return surveyMap(stations, "Terrain corrections of " + o.stationsPath + " from " + o.demPath,
                     options);
}

}  // namespace

int runDemProgram(std::span<const std::string_view> args, BatchMachine& machine) {
    const ParsedDemRunOptions parsed = parseDemRunOptions(args);
    if (!parsed.options) {
        machine.writeErr(std::string(PROGRAM_PREFIX) + parsed.error + "\n" + demRunUsage());
        return EXIT_USAGE;
    }
    if (parsed.options->version) {
        machine.writeOut("korvel-batch " + std::string(PROGRAM_VERSION) + "\n");
        return EXIT_ALL_COMPUTED;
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
    if (!parsed.options || parsed.options->help || parsed.options->version)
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
    if (b.csvFile || b.mapFile || b.gpkgFile || b.geojsonFile)
        return usage(
            "--csv, --map, --gpkg and --geojson are not available for run directories computed "
            "from their DEM: each writes results.csv, bins.csv and SUMMARY.LST of its own");
    int status = EXIT_ALL_COMPUTED;
    for (const std::string& dir : b.runDirs) {
        const std::filesystem::path root(dir);
        const std::string settingsPath = (root / prep::DEM_SETTINGS_FILE_NAME).string();
        const auto text = readTextFile(settingsPath);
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
        o.curvature = d.curvature;
        o.outerRadiusKm = d.outerRadiusKm;
        o.withoutFarZone = d.withoutFarZone;
        if (d.farDem)
            o.farDemPath = inDir(*d.farDem);
        if (auto problem = radiusError(o)) {
            machine.writeErr(std::string(PROGRAM_PREFIX) + settingsPath + ": " + *problem + "\n");
            status = std::max(status, EXIT_NOT_ALL);
            continue;
        }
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
    std::vector<std::string> outputs = {o.csvFile, binsPath, listingPath};
    if (o.mapFile)
        outputs.push_back(*o.mapFile);
    for (const auto& gis : {o.gpkgFile, o.geojsonFile}) {
        if (gis)
            outputs.push_back(*gis);
    }
    if ((o.gpkgFile || o.geojsonFile) && !machine.gisFile)
        return fail(EXIT_USAGE, "--gpkg and --geojson need korvel-batch built with GDAL");
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const std::string& output = outputs[k];
        const auto key = machine.files.identity(output);
        for (const auto& [input, what] : inputs) {
            if (key && key == machine.files.identity(input))
                return fail(EXIT_USAGE, output + " is the same file as " + input + " (" + what +
                                            "); nothing was run");
        }
        for (std::size_t j = 0; j < k; ++j) {
            if (key && key == machine.files.identity(outputs[j]))
                return fail(EXIT_USAGE, output + " is the same file as " + outputs[j] +
                                            ", another output; nothing was run");
        }
    }

    prep::initialiseGdal();
    auto tableOrError = prep::readStationFile(o.stationsPath);
    auto tableFault = [&](const prep::TableError& e) {
        return fail(EXIT_NOT_ALL, o.stationsPath + ":" +
                                      (e.line > 0 ? std::to_string(e.line) + ":" : "") + " " +
                                      e.message);
    };
    if (auto* e = std::get_if<prep::TableError>(&tableOrError))
        return tableFault(*e);
    prep::StationTable table = std::get<prep::StationTable>(std::move(tableOrError));
    if (auto e = prep::readGeographicWhereTheCrsIs(table, o.stationsCrs))
        return tableFault(*e);
    const bool geographic = table.columns == prep::PositionColumns::Geographic;
    // A station's own radius beyond the zone O radius is refused before any
    // station runs (on the plane, radii are held at 50 km as korvel holds them).
    if (o.curvature) {
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const auto& radius = table.rows[i].radiusKm;
            if (radius && *radius > terrain::ZONE_O_RADIUS_KM)
                return fail(EXIT_NOT_ALL, o.stationsPath + ": station " + std::to_string(i + 1) +
                                              " (" + table.rows[i].id + "): its radius, " +
                                              formattedText("%g", *radius) +
                                              " km, exceeds 166.735 km (the zone O radius); "
                                              "nothing was run");
        }
    }

    // The anomaly is standardised to 166.735 km: a table with observed gravity
    // takes its far zone there unless the command line says otherwise.
    DemRunOptions effective = o;
    if (table.hasGravity && effective.curvature && !effective.outerRadiusKm &&
        !effective.withoutFarZone && effective.radiusKm < terrain::ZONE_O_RADIUS_KM)
        effective.outerRadiusKm = terrain::ZONE_O_RADIUS_KM;
    RunSettings run;
    run.options = &effective;
    if (effective.outerRadiusKm) {
        if (effective.farDemPath) {
            run.farPath = *effective.farDemPath;
        } else {
            auto coarser = coarserRaster(o.demPath, *effective.outerRadiusKm);
            if (auto* e = std::get_if<std::string>(&coarser))
                return fail(EXIT_NOT_ALL, *e);
            run.farPath = std::get<CoarserRaster>(coarser).path;
            run.farFactor = std::get<CoarserRaster>(coarser).factor;
        }
    }
    run.unitCode = geographic ? UNIT_GEOGRAPHIC : UNIT_METERS;
    if (o.unitCode) {
        if (geographic != (*o.unitCode == UNIT_GEOGRAPHIC))
            return fail(EXIT_USAGE,
                        o.stationsPath + (geographic ? ": lon and lat columns are in degrees; "
                                                       "--units must be geographic or left out"
                                                     : ": x and y columns cannot be geographic"));
        run.unitCode = *o.unitCode;
    }
    // The first context checks the raster and the table's CRS before any station.
    auto firstOrError = [&]() -> std::variant<std::unique_ptr<DemContext>, Failure> {
        auto demOrError = prep::DemRaster::open(o.demPath);
        if (auto* e = std::get_if<std::string>(&demOrError))
            return Failure{EXIT_NOT_ALL, *e};
        const auto& dem = *std::get<std::unique_ptr<prep::DemRaster>>(demOrError);
        if (!prep::stationsCrsOf(table, o.stationsCrs, dem.crs(), run.stationsCrs)) {
            if (o.stationsCrs)
                return Failure{EXIT_USAGE,
                               "--stations-crs '" + *o.stationsCrs + "' is no CRS GDAL/PROJ know"};
            return Failure{EXIT_USAGE, o.stationsPath +
                                           ": its layer's CRS is none GDAL/PROJ know (give "
                                           "--stations-crs)"};
        }
        return openContext(run);
    }();
    if (auto* f = std::get_if<Failure>(&firstOrError))
        return fail(f->status, f->message);

    // The stations on every core, each thread with its own raster and mapping,
    // the raster's tiles shared; the stations taken in an order that keeps
    // neighbours together, so that the tiles they share are read once.
    const std::size_t n = table.rows.size();
    std::vector<Outcome> outcomes(n);
    const DemContext& first = *std::get<std::unique_ptr<DemContext>>(firstOrError);
    DemTileCache cache(first.dem->columns(), first.dem->rows(), TILE_CACHE_BYTES);
    // (a far zone from the DEM itself shares its tiles)
    std::optional<DemTileCache> farCache;
    if (first.farDem && run.farPath != o.demPath)
        farCache.emplace(first.farDem->columns(), first.farDem->rows(), TILE_CACHE_BYTES);
    const RunCaches caches{cache, farCache ? &*farCache : first.farDem ? &cache : nullptr};
    const std::vector<std::size_t> order = neighboursTogether(table.rows);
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
        for (std::size_t k = next++; k < n; k = next++) {
            const std::size_t i = order[k];
            outcomes[i] =
                computeStation(table.rows[i], static_cast<int>(i + 1), run, *context, caches, cone);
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

    // The stations' places in WGS 84.
    std::vector<std::pair<double, double>> positions;
    for (const prep::StationRow& row : table.rows) {
        const StationHeader h = headerOf(row, run, 1.0);
        positions.emplace_back(h.x, h.y);
    }
    auto placesOrError = prep::wgs84PlacesOf(positions, run.stationsCrs, run.unitCode);
    if (auto* e = std::get_if<std::string>(&placesOrError))
        return fail(EXIT_NOT_ALL, o.stationsPath + ": " + *e + " (to WGS 84)");
    const auto& places = std::get<std::vector<std::optional<prep::Wgs84Place>>>(placesOrError);

    // With observed gravity, the anomaly's columns after the model's; then
    // the table's own columns.
    std::vector<std::string> columns = EXTRA_COLUMNS;
    std::vector<double> latitudes;
    if (table.hasGravity) {
        columns.insert(columns.end(), anomalyColumnNames().begin(), anomalyColumnNames().end());
        latitudes = geodeticLatitudes(table, run.stationsCrs, run.unitCode);
        latitudes.resize(n, NaN);
    }
    columns.insert(columns.end(), table.ownColumns.begin(), table.ownColumns.end());
    std::string results = resultsHeader(columns);
    std::string bins = binsHeader();
    std::size_t full = 0, partial = 0, notComputed = 0, withoutAnomaly = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Outcome& outcome = outcomes[i];
        StationPlace place;
        if (places[i]) {
            place.longitude = places[i]->longitude;
            place.latitude = places[i]->latitude;
        }
        std::vector<std::string> fields = extraFields(outcome);
        std::string anomalyFault;
        if (table.hasGravity) {
            AnomalyCells cells =
                anomalyCells(table.rows[i],
                             anomalyStationOf(table.rows[i], outcome, latitudes[i], *run.options));
            fields.insert(fields.end(), cells.fields.begin(), cells.fields.end());
            if (!cells.fault.empty()) {
                ++withoutAnomaly;
                anomalyFault = o.stationsPath + ": station " + std::to_string(i + 1) + " (" +
                               table.rows[i].id + "): " + cells.fault + "; no anomaly";
            }
        }
        fields.insert(fields.end(), table.rows[i].own.begin(), table.rows[i].own.end());
        appendResultRecord(results, o.stationsPath, outcome.record, &place, fields);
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
    std::vector<PendingFile> pending = {
        {o.csvFile, results},
        {binsPath, bins},
        {listingPath, listingOf(o, outcomes, machine.clock.today())}};
    std::size_t mapsNotDrawn = 0;
    if (o.mapFile) {
        MapDrawing map = mapOf(o, run, table, outcomes);
        if (map.error.empty()) {
            pending.push_back({*o.mapFile, std::move(map.svg)});
        } else {
            machine.writeErr(std::string(PROGRAM_PREFIX) + *o.mapFile +
                             ": the map is not drawn: " + map.error + "\n");
            ++mapsNotDrawn;
        }
    }
    const std::size_t notMade = addGisFiles(o.gpkgFile, o.geojsonFile, results, machine, pending);
    const std::size_t notWritten =
        (notMade > 0 ? notMade + pending.size() : writeTogether(pending, machine)) + mapsNotDrawn;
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
