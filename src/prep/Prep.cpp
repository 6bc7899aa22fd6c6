#include "prep/Prep.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <sstream>

#include "common/FormattedText.hpp"
#include "common/Settings.hpp"
#include "common/Units.hpp"
#include "menu/Defaults.hpp"
#include "prep/CoarseToFine.hpp"
#include "prep/DemRaster.hpp"
#include "prep/GridPositions.hpp"
#include "prep/PositionMapping.hpp"
#include "prep/ProgressLine.hpp"
#include "prep/RunFiles.hpp"
#include "prep/StationTable.hpp"
#include "prep/Tiles.hpp"
#include "run/StationReader.hpp"

namespace korvel::prep {

namespace {

// Mean radius of the Earth, km: ground distances between geographic positions
// are only used to choose cells, with a margin.
constexpr double EARTH_RADIUS_KM = 6371.0088;
// Half the diagonal of a grid, km (the corner lies 3.889 km from the station),
// with a little room for the bilinear neighbours.
constexpr double GRID_REACH_KM = 4.0;
// Extra reach of the elevation file beyond a station's radius: a fraction of
// the radius and a fixed distance, km, for the approximate distances and
// korvel's own rounding.
constexpr double REACH_MARGIN_FRACTION = 0.02;
constexpr double REACH_MARGIN_KM = 0.5;
// Directions around a station sampled to find its window in the raster.
constexpr int WINDOW_DIRECTIONS = 32;

struct Failure {
    std::string message;
};

// Everything known about one station before the files are written.
struct Station {
    StationRow row;
    StationPosition position;  // station units
    double radiusKm = 0.0;     // as korvel will use it: clamped to 0.5..50
    double reachKm = 0.0;      // the elevation file's reach around it
    double elevation = 0.0;
    bool elevationFromDem = false;
    bool radiusBeyondDem = false;  // part of its circle lies outside the raster
    std::string header;            // records 1-3
    std::string gridLines;
    PixelWindow window;
};

std::string readWholeFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    if (!in.is_open())
        ok = false;
    return text.str();
}

std::string at(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

// Approximate ground distance, km, between two station positions.
double groundDistanceKm(const StationPosition& a, const StationPosition& b, int unitCode) {
    if (unitCode != UNIT_GEOGRAPHIC) {
        return std::hypot(a.x - b.x, a.y - b.y) * metresPerUnit(unitCode) / 1000.0;
    }
    constexpr double KM_PER_DEGREE = EARTH_RADIUS_KM * std::numbers::pi / 180.0;
    double dLon = a.y - b.y;
    if (dLon > 180.0)
        dLon -= 360.0;
    if (dLon < -180.0)
        dLon += 360.0;
    const double east = dLon * KM_PER_DEGREE * std::cos(b.x * std::numbers::pi / 180.0);
    const double north = (a.x - b.x) * KM_PER_DEGREE;
    return std::hypot(east, north);
}

// A station position moved by a ground offset, approximately.
StationPosition offsetBy(const StationPosition& p, double eastKm, double northKm, int unitCode) {
    if (unitCode != UNIT_GEOGRAPHIC) {
        const double unitsPerKm = 1000.0 / metresPerUnit(unitCode);
        return {p.x + eastKm * unitsPerKm, p.y + northKm * unitsPerKm};
    }
    constexpr double KM_PER_DEGREE = EARTH_RADIUS_KM * std::numbers::pi / 180.0;
    const double latitude = std::clamp(p.x + northKm / KM_PER_DEGREE, -89.999, 89.999);
    const double c = std::max(std::cos(p.x * std::numbers::pi / 180.0), 1.0e-3);
    return {latitude, p.y - eastKm / (KM_PER_DEGREE * c)};
}

// The window of the raster within `reachKm` of a station.
PixelWindow windowAround(const StationPosition& p, double reachKm, int unitCode,
                         const PositionMapping& mapping, const DemRaster& dem,
                         bool* clipped = nullptr) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (int k = 0; k < WINDOW_DIRECTIONS; ++k) {
        const double a = 2.0 * std::numbers::pi * k / WINDOW_DIRECTIONS;
        // The polygon's sides stay outside the circle.
        const double r = reachKm / std::cos(std::numbers::pi / WINDOW_DIRECTIONS);
        const StationPosition q = offsetBy(p, r * std::cos(a), r * std::sin(a), unitCode);
        xs.push_back(q.x);
        ys.push_back(q.y);
    }
    xs.push_back(p.x);
    ys.push_back(p.y);
    mapping.toDem(xs.size(), xs.data(), ys.data());
    double c0 = 1e300, c1 = -1e300, r0 = 1e300, r1 = -1e300;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!std::isfinite(xs[k]))
            continue;
        double c = 0.0, r = 0.0;
        dem.pixelOf(xs[k], ys[k], c, r);
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
        r0 = std::min(r0, r);
        r1 = std::max(r1, r);
    }
    PixelWindow w;
    if (c0 > c1)
        return w;
    if (clipped != nullptr)
        *clipped = c0 < 0.0 || r0 < 0.0 || c1 > dem.columns() || r1 > dem.rows();
    // One cell more on every side for the bilinear neighbours.
    w.col0 = static_cast<int>(std::clamp(std::floor(c0) - 1.0, 0.0, double(dem.columns())));
    w.col1 = static_cast<int>(std::clamp(std::ceil(c1) + 1.0, 0.0, double(dem.columns())));
    w.row0 = static_cast<int>(std::clamp(std::floor(r0) - 1.0, 0.0, double(dem.rows())));
    w.row1 = static_cast<int>(std::clamp(std::ceil(r1) + 1.0, 0.0, double(dem.rows())));
    return w;
}

PixelWindow unite(const PixelWindow& a, const PixelWindow& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.row0, b.row0), std::min(a.col0, b.col0), std::max(a.row1, b.row1),
            std::max(a.col1, b.col1)};
}

// The content of one run directory.
struct RunDirectory {
    std::filesystem::path path;
    std::string stationFile;
    std::vector<std::uint32_t> cells;  // indices into the window, coarse to fine
};

}  // namespace

int prepareRun(const PrepOptions& o, std::ostream& out, std::ostream& err, bool terminal) {
    auto fail = [&](const std::string& message) {
        err << "korvel-prep: " << message << "\n";
        return EXIT_BAD_INPUT;
    };
    ProgressLine progress(out, terminal);

    // The table.
    bool readable = false;
    const std::string csv = readWholeFile(o.stationsPath, readable);
    if (!readable)
        return fail(o.stationsPath + ": cannot be read");
    auto tableOrError = readStationTable(csv);
    if (auto* e = std::get_if<TableError>(&tableOrError))
        return fail(at(o.stationsPath, e->line) + e->message);
    const StationTable table = std::get<StationTable>(std::move(tableOrError));
    const bool geographic = table.columns == PositionColumns::Geographic;
    int unitCode = geographic ? UNIT_GEOGRAPHIC : UNIT_METERS;
    if (o.unitCode) {
        if (geographic && *o.unitCode != UNIT_GEOGRAPHIC)
            return fail(o.stationsPath + ": lon and lat columns are in degrees; --units " +
                        "must be geographic or left out");
        if (!geographic && *o.unitCode == UNIT_GEOGRAPHIC)
            return fail(o.stationsPath +
                        ": x and y columns cannot be geographic; write lon and lat columns");
        unitCode = *o.unitCode;
    }
    if (o.tiles > static_cast<int>(table.rows.size()))
        return fail("--tiles " + std::to_string(o.tiles) + " asks for more tiles than the " +
                    std::to_string(table.rows.size()) + " stations of " + o.stationsPath);

    // The DEM and the CRSs.
    initialiseGdal();
    auto demOrError = DemRaster::open(o.demPath);
    if (auto* e = std::get_if<std::string>(&demOrError))
        return fail(*e);
    DemRaster& dem = *std::get<std::unique_ptr<DemRaster>>(demOrError);
    OGRSpatialReference stationsCrs;
    if (o.stationsCrs) {
        if (stationsCrs.SetFromUserInput(o.stationsCrs->c_str()) != OGRERR_NONE)
            return fail("--stations-crs '" + *o.stationsCrs + "' is no CRS GDAL/PROJ know");
    } else if (geographic) {
        stationsCrs.SetWellKnownGeogCS("WGS84");
    } else {
        stationsCrs = dem.crs();
    }
    auto mappingOrError = PositionMapping::create(stationsCrs, unitCode, dem.crs());
    if (auto* e = std::get_if<std::string>(&mappingOrError))
        return fail(o.stationsPath + ": " + *e);
    const PositionMapping& mapping = *std::get<std::unique_ptr<PositionMapping>>(mappingOrError);

    // The stations: position, radius, the raster window each needs.
    std::vector<Station> stations;
    PixelWindow all;
    for (const StationRow& row : table.rows) {
        Station s;
        s.row = row;
        s.position = geographic ? StationPosition{row.second, -row.first}
                                : StationPosition{row.first, row.second};
        s.radiusKm = std::clamp(row.radiusKm.value_or(o.radiusKm), MIN_RADIUS_KM, MAX_RADIUS_KM);
        s.reachKm = s.radiusKm * (1.0 + REACH_MARGIN_FRACTION) + REACH_MARGIN_KM;
        double x = s.position.x;
        double y = s.position.y;
        mapping.toDem(1, &x, &y);
        double c = -1.0, r = -1.0;
        if (std::isfinite(x))
            dem.pixelOf(x, y, c, r);
        if (!(c >= 0.0 && c <= dem.columns() && r >= 0.0 && r <= dem.rows()))
            return fail(at(o.stationsPath, row.line) + "station '" + row.id +
                        "' lies outside the DEM " + o.demPath);
        s.window =
            windowAround(s.position, std::max(s.reachKm, GRID_REACH_KM), unitCode, mapping, dem);
        // The radius itself, without the margin, is what korvel gathers within.
        (void)windowAround(s.position, s.radiusKm, unitCode, mapping, dem, &s.radiusBeyondDem);
        all = unite(all, s.window);
        stations.push_back(std::move(s));
    }
    std::string message;
    progress.begin("reading " + o.demPath);
    if (!dem.readWindow(
            all,
            [](void* p, long long done, long long total) {
                static_cast<ProgressLine*>(p)->count(done, total);
            },
            &progress, message))
        return fail(o.demPath + ": " + message);
    progress.end();

    // Elevations and grids.
    const LambertConformalConic cone;
    for (Station& s : stations) {
        const std::string where = at(o.stationsPath, s.row.line) + "station '" + s.row.id + "'";
        if (s.row.elevation) {
            s.elevation = *s.row.elevation;
        } else {
            double x = s.position.x;
            double y = s.position.y;
            mapping.toDem(1, &x, &y);
            const auto z = dem.bilinear(x, y);
            if (!z)
                return fail(where + " has no elevation and the DEM holds no value at its position");
            s.elevation = *z;
            s.elevationFromDem = true;
        }
        StationRecord record;
        record.id = s.row.id;
        record.position = s.position;
        record.elevation = s.elevation;
        record.radiusKm = s.radiusKm;
        record.unitCode = unitCode;
        record.elevationUnitCode = o.elevationUnitCode;
        record.gridType = o.gridType;
        if (o.gridType != 0) {
            StationHeader h;
            h.x = s.position.x;
            h.y = s.position.y;
            h.unitCode = unitCode;
            record.corner = unrotatedGridCorner(h, cone);
        }
        s.header = formatStationHeader(record);
        const auto positions = gridSamplePositions(s.header, cone);
        if (!positions)
            return fail(where + ": korvel would not accept its record or its grid");
        if (o.gridType == 0)
            continue;
        std::vector<double> xs, ys;
        for (const StationPosition& p : *positions) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        mapping.toDem(xs.size(), xs.data(), ys.data());
        std::vector<double> elevations;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const auto z = std::isfinite(xs[k]) ? dem.bilinear(xs[k], ys[k]) : std::nullopt;
            if (!z)
                return fail(where + ": its grid reaches beyond the DEM or onto cells without " +
                            "data (a larger DEM, or --grid 0)");
            elevations.push_back(*z);
        }
        const auto lines = formatGridLines(elevations);
        if (!lines)
            return fail(where + ": a grid elevation does not fit in six columns");
        s.gridLines = *lines;
    }

    // The DEM cells of the window as station positions.
    const int width = all.col1 - all.col0;
    const std::size_t windowCells = static_cast<std::size_t>(all.cellCount());
    std::vector<double> cx(windowCells), cy(windowCells);
    for (int r = all.row0; r < all.row1; ++r) {
        for (int c = all.col0; c < all.col1; ++c) {
            const std::size_t k = static_cast<std::size_t>(r - all.row0) * width + (c - all.col0);
            dem.cellCentre(r, c, cx[k], cy[k]);
        }
    }
    mapping.toStations(windowCells, cx.data(), cy.data());

    // The tiles.
    std::vector<GroundPoint> ground;
    for (const Station& s : stations) {
        const StationPosition origin = stations.front().position;
        if (unitCode == UNIT_GEOGRAPHIC) {
            const StationPosition east{origin.x, s.position.y};
            const double e =
                groundDistanceKm(east, origin, unitCode) * (s.position.y > origin.y ? -1.0 : 1.0);
            const double n = (s.position.x - origin.x) * EARTH_RADIUS_KM * std::numbers::pi / 180.0;
            ground.push_back({e, n});
        } else {
            const double f = metresPerUnit(unitCode) / 1000.0;
            ground.push_back({s.position.x * f, s.position.y * f});
        }
    }
    const auto groups = splitIntoTiles(ground, o.tiles);
    const int levels = levelsFor(dem.rows(), dem.columns());
    std::vector<RunDirectory> runs;
    std::vector<std::uint8_t> taken(windowCells);
    for (std::size_t t = 0; t < groups.size(); ++t) {
        RunDirectory run;
        run.path = o.outDir;
        if (o.tiles > 1) {
            char name[32];
            std::snprintf(name, sizeof name, "tile-%02zu", t + 1);
            run.path /= name;
        }
        std::fill(taken.begin(), taken.end(), 0);
        for (int i : groups[t]) {
            const Station& s = stations[i];
            run.stationFile += s.header + s.gridLines;
            const PixelWindow w = windowAround(s.position, s.reachKm, unitCode, mapping, dem);
            // Metric stations compare squared distances in their own unit.
            const double reachUnits = s.reachKm * 1000.0 / metresPerUnit(unitCode);
            const double reachSquared = reachUnits * reachUnits;
            for (int r = w.row0; r < w.row1; ++r) {
                for (int c = w.col0; c < w.col1; ++c) {
                    const std::size_t k =
                        static_cast<std::size_t>(r - all.row0) * width + (c - all.col0);
                    if (taken[k] || !std::isfinite(cx[k]) || !dem.cell(r, c))
                        continue;
                    const double dx = cx[k] - s.position.x;
                    const double dy = cy[k] - s.position.y;
                    const bool within =
                        unitCode == UNIT_GEOGRAPHIC
                            ? groundDistanceKm({cx[k], cy[k]}, s.position, unitCode) <= s.reachKm
                            : dx * dx + dy * dy <= reachSquared;
                    if (within) {
                        taken[k] = 1;
                        run.cells.push_back(static_cast<std::uint32_t>(k));
                    }
                }
            }
        }
        // Keys of the raster's own rows and columns, so that every tile (and
        // any window) orders its cells alike.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
        keyed.reserve(run.cells.size());
        for (std::uint32_t k : run.cells) {
            keyed.push_back(
                {coarseToFineKey(all.row0 + k / width, all.col0 + k % width, levels), k});
        }
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t i = 0; i < keyed.size(); ++i)
            run.cells[i] = keyed[i].second;
        runs.push_back(std::move(run));
    }

    for (const Station& s : stations) {
        if (s.radiusBeyondDem) {
            out << "station '" << s.row.id << "' (line " << s.row.line
                << "): its radius reaches beyond the DEM; the terrain there is left out\n";
        }
        if (s.elevationFromDem) {
            out << "station '" << s.row.id << "' (line " << s.row.line
                << "): elevation taken from the DEM: " << formattedText("%.3f", s.elevation)
                << (o.elevationUnitCode == 1 ? " m" : " ft") << "\n";
        }
    }

    // Writing: everything has been checked.
    const double rock = o.rockDensity.value_or(BUILT_IN_ROCK_DENSITY);
    const double water = o.waterDensity.value_or(BUILT_IN_WATER_DENSITY);
    for (const RunDirectory& run : runs) {
        std::error_code ec;
        std::filesystem::create_directories(run.path, ec);
        if (ec)
            return fail(run.path.string() + ": cannot be created (" + ec.message() + ")");
        auto write = [&](const char* name, const std::string& text) {
            std::ofstream f(run.path / name, std::ios::binary | std::ios::trunc);
            f << text;
            f.close();
            return static_cast<bool>(f);
        };
        std::ofstream elevations(run.path / ELEVATION_FILE_NAME,
                                 std::ios::binary | std::ios::trunc);
        progress.begin("writing " + (run.path / ELEVATION_FILE_NAME).string());
        std::string chunk;
        for (std::size_t i = 0; i < run.cells.size(); ++i) {
            const std::uint32_t k = run.cells[i];
            const int r = all.row0 + static_cast<int>(k / width);
            const int c = all.col0 + static_cast<int>(k % width);
            appendElevationRecord(chunk, cx[k], cy[k], *dem.cell(r, c), geographic);
            if (chunk.size() > (1u << 20) || i + 1 == run.cells.size()) {
                elevations << chunk;
                chunk.clear();
                progress.count(static_cast<long long>(i + 1),
                               static_cast<long long>(run.cells.size()));
            }
        }
        elevations.close();
        progress.end();
        if (!elevations || !write(STATION_FILE_NAME, run.stationFile) ||
            !write(DEFAULTS_FILE_NAME, formatRunDefaults(!run.cells.empty(), rock, water)))
            return fail(run.path.string() + ": writing the run files failed");
        out << run.path.string() << ": " << groups[&run - runs.data()].size() << " stations, "
            << run.cells.size() << " elevation points\n";
    }
    out << "run with: cd "
        << (o.tiles > 1 ? (std::filesystem::path(o.outDir) / "tile-01").string() : o.outDir)
        << " && korvel\n";
    return EXIT_PREPARED;
}

}  // namespace korvel::prep
