#include "prep/Prep.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <sstream>

#include "common/FormattedText.hpp"
#include "common/Settings.hpp"
#include "common/Units.hpp"
#include "menu/Defaults.hpp"
#include "platform/NewFile.hpp"
#include "platform/StagedDirectory.hpp"
#include "prep/CoarseToFine.hpp"
#include "prep/DemRaster.hpp"
#include "prep/DemSettings.hpp"
#include "prep/GridPositions.hpp"
#include "prep/PositionMapping.hpp"
#include "prep/ProgressLine.hpp"
#include "prep/RunFiles.hpp"
#include "prep/StationTable.hpp"
#include "prep/Tiles.hpp"
#include "run/StationReader.hpp"

namespace korvel::prep {

namespace {

namespace fs = std::filesystem;

// Mean radius of the Earth, km: ground distances between geographic positions
// are only used to choose cells, with a margin.
constexpr double EARTH_RADIUS_KM = 6371.0088;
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
    // Added to the longitude (the DEM's x) of the station's positions in the
    // DEM's CRS: a whole turn when a geographic raster runs 0 to 360 degrees
    // and the station's longitude is given -180 to 180, or the other way.
    double demShift = 0.0;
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

// The whole turn of longitude in a geographic raster's angular unit (360 for
// degrees); 0 for a projected raster, whose x does not turn.
double turnOf(const DemRaster& dem) {
    if (!dem.crs().IsGeographic())
        return 0.0;
    const double radiansPerUnit = dem.crs().GetAngularUnits(nullptr);
    if (!(radiansPerUnit > 0.0))
        return 0.0;
    // Rounded to a millionth: the unit's factor is itself rounded.
    return std::round(2.0 * std::numbers::pi / radiansPerUnit * 1.0e6) / 1.0e6;
}

// Station positions to the DEM's CRS, in place, moved by the station's turn
// of longitude (see Station::demShift).
void toDem(const PositionMapping& mapping, double shift, std::size_t n, double* x, double* y) {
    mapping.toDem(n, x, y);
    if (shift != 0.0) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] += shift;
    }
}

bool insideDem(const DemRaster& dem, double x, double y) {
    double c = -1.0, r = -1.0;
    if (std::isfinite(x))
        dem.pixelOf(x, y, c, r);
    return c >= 0.0 && c <= dem.columns() && r >= 0.0 && r <= dem.rows();
}

// The turn of longitude that brings a station into the raster: none needed,
// or one turn either way on a geographic raster whose longitudes run past
// 180 degrees (0 to 360) or below -180. Nothing when it lies outside whatever
// the turn.
std::optional<double> shiftIntoDem(const StationPosition& p, const PositionMapping& mapping,
                                   const DemRaster& dem) {
    double x = p.x;
    double y = p.y;
    mapping.toDem(1, &x, &y);
    const double turn = turnOf(dem);
    for (const double shift : {0.0, turn, -turn}) {
        if (insideDem(dem, x + shift, y))
            return shift;
        if (turn == 0.0)
            break;
    }
    return std::nullopt;
}

// A geographic cell's longitude (y, degrees) within half a turn of its
// station's; a projected cell's y as it is.
double unrolledNear(double y, double stationY, bool geographic) {
    if (geographic && std::abs(y - stationY) > 180.0)
        return y - 360.0 * std::round((y - stationY) / 360.0);
    return y;
}

// The least and greatest fractional pixel column and row of DEM positions
// (c0 > c1 when none is finite); positions that are not finite are passed over.
struct PixelBounds {
    double c0, c1, r0, r1;
};
PixelBounds pixelBounds(const std::vector<double>& xs, const std::vector<double>& ys,
                        const DemRaster& dem) {
    PixelBounds b{1e300, -1e300, 1e300, -1e300};
    for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!std::isfinite(xs[k]))
            continue;
        double c = 0.0, r = 0.0;
        dem.pixelOf(xs[k], ys[k], c, r);
        b.c0 = std::min(b.c0, c);
        b.c1 = std::max(b.c1, c);
        b.r0 = std::min(b.r0, r);
        b.r1 = std::max(b.r1, r);
    }
    return b;
}

// The window of the raster within `reachKm` of a station.
PixelWindow windowAround(const StationPosition& p, double shift, double reachKm, int unitCode,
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
    toDem(mapping, shift, xs.size(), xs.data(), ys.data());
    const auto [c0, c1, r0, r1] = pixelBounds(xs, ys, dem);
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

// The window holding the cells that bilinear interpolations at these DEM
// positions need: the pixels of the positions and two more on every side.
// Positions that are not finite are passed over.
PixelWindow windowOfSamples(const std::vector<double>& xs, const std::vector<double>& ys,
                            const DemRaster& dem) {
    const auto [c0, c1, r0, r1] = pixelBounds(xs, ys, dem);
    PixelWindow w;
    if (!(c0 <= c1 && r0 <= r1))
        return w;
    // Two cells: at the raster's last row or column the interpolation takes
    // the pair of cells before it.
    w.col0 = static_cast<int>(std::clamp(std::floor(c0) - 2.0, 0.0, double(dem.columns())));
    w.col1 = static_cast<int>(std::clamp(std::ceil(c1) + 2.0, 0.0, double(dem.columns())));
    w.row0 = static_cast<int>(std::clamp(std::floor(r0) - 2.0, 0.0, double(dem.rows())));
    w.row1 = static_cast<int>(std::clamp(std::ceil(r1) + 2.0, 0.0, double(dem.rows())));
    return w;
}

// One cell of the elevation file: its coarse-to-fine key, its position in
// the station units and its elevation.
struct ElevationCell {
    std::uint64_t key = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A block of the raster, numbered from the upper-left corner.
struct BlockIndex {
    int row = 0;
    int column = 0;
    bool operator<(const BlockIndex& o) const {
        return row < o.row || (row == o.row && column < o.column);
    }
};

// Rows and columns of a block of the raster read at a time while the cells
// of the elevation file are chosen: memory holds one block at a time.
constexpr int BLOCK_CELLS = 512;

// The cells of a run's stations (`members`) within reach of one of them,
// each once, in coarse-to-fine order, and each member's count of the cells
// without data within its radius (`noData`, indexed as `stations`). Reads
// the raster block by block, only the blocks that a member's window touches
// and each once, so that memory holds one block and the cells chosen. False,
// with a message, when reading fails.
bool chooseCells(const std::vector<int>& members, const std::vector<Station>& stations,
                 int unitCode, const PositionMapping& mapping, DemRaster& dem,
                 std::vector<ElevationCell>& cells, std::vector<long long>& noData,
                 ProgressLine& progress, std::string& message) {
    const bool geographicUnits = unitCode == UNIT_GEOGRAPHIC;
    const int levels = levelsFor(dem.rows(), dem.columns());
    // Which members need which blocks, in station order.
    std::map<BlockIndex, std::vector<int>> needs;
    std::vector<PixelWindow> windows(stations.size());
    for (int i : members) {
        const Station& s = stations[i];
        const PixelWindow w =
            windowAround(s.position, s.demShift, s.reachKm, unitCode, mapping, dem);
        windows[i] = w;
        if (w.empty())
            continue;
        for (int br = w.row0 / BLOCK_CELLS; br <= (w.row1 - 1) / BLOCK_CELLS; ++br)
            for (int bc = w.col0 / BLOCK_CELLS; bc <= (w.col1 - 1) / BLOCK_CELLS; ++bc)
                needs[{br, bc}].push_back(i);
    }
    std::vector<double> cx, cy;
    std::vector<std::uint8_t> taken;
    long long done = 0;
    for (const auto& [block, users] : needs) {
        PixelWindow b;
        b.row0 = block.row * BLOCK_CELLS;
        b.col0 = block.column * BLOCK_CELLS;
        b.row1 = std::min(b.row0 + BLOCK_CELLS, dem.rows());
        b.col1 = std::min(b.col0 + BLOCK_CELLS, dem.columns());
        if (!dem.readWindow(b, nullptr, nullptr, message))
            return false;
        const std::size_t width = static_cast<std::size_t>(b.col1 - b.col0);
        const std::size_t count = static_cast<std::size_t>(b.cellCount());
        taken.assign(count, 0);
        // The block's cell centres as station positions, for the turn of
        // longitude of the stations met (all 0 but on a 0-360 raster).
        double shiftDone = std::numeric_limits<double>::quiet_NaN();
        for (int i : users) {
            const Station& s = stations[i];
            if (!(s.demShift == shiftDone)) {
                cx.resize(count);
                cy.resize(count);
                for (int r = b.row0; r < b.row1; ++r) {
                    for (int c = b.col0; c < b.col1; ++c) {
                        const std::size_t k = (r - b.row0) * width + (c - b.col0);
                        dem.cellCentre(r, c, cx[k], cy[k]);
                        if (s.demShift != 0.0)
                            cx[k] -= s.demShift;
                    }
                }
                mapping.toStations(count, cx.data(), cy.data());
                shiftDone = s.demShift;
            }
            const PixelWindow& w = windows[i];
            // Metric stations compare squared distances in their own unit.
            const double reachUnits = s.reachKm * 1000.0 / metresPerUnit(unitCode);
            const double reachSquared = reachUnits * reachUnits;
            const double radiusUnits = s.radiusKm * 1000.0 / metresPerUnit(unitCode);
            const double radiusSquared = radiusUnits * radiusUnits;
            for (int r = std::max(w.row0, b.row0); r < std::min(w.row1, b.row1); ++r) {
                for (int c = std::max(w.col0, b.col0); c < std::min(w.col1, b.col1); ++c) {
                    const std::size_t k = (r - b.row0) * width + (c - b.col0);
                    // A cell taken holds data: it is nothing more to any station.
                    if (taken[k] || !std::isfinite(cx[k]))
                        continue;
                    const double y = unrolledNear(cy[k], s.position.y, geographicUnits);
                    const double dx = cx[k] - s.position.x;
                    const double dy = y - s.position.y;
                    const double distanceKm =
                        geographicUnits ? groundDistanceKm({cx[k], y}, s.position, unitCode) : 0.0;
                    // The reach holds the radius.
                    const bool within = geographicUnits ? distanceKm <= s.reachKm
                                                        : dx * dx + dy * dy <= reachSquared;
                    if (!within)
                        continue;
                    const auto z = dem.cell(r, c);
                    if (!z) {
                        const bool inCircle = geographicUnits ? distanceKm <= s.radiusKm
                                                              : dx * dx + dy * dy <= radiusSquared;
                        noData[i] += inCircle ? 1 : 0;
                        continue;
                    }
                    taken[k] = 1;
                    // Keys of the raster's own rows and columns, so that every
                    // tile (and any window) orders its cells alike.
                    cells.push_back({coarseToFineKey(static_cast<std::uint32_t>(r),
                                                     static_cast<std::uint32_t>(c), levels),
                                     cx[k], y, *z});
                }
            }
        }
        progress.count(++done, static_cast<long long>(needs.size()));
    }
    // Every cell once (each lies in one block), so the keys differ.
    std::sort(cells.begin(), cells.end(),
              [](const ElevationCell& a, const ElevationCell& b) { return a.key < b.key; });
    return true;
}

// The raster's cells within a station's radius, with data or not, by the
// distance chooseCells measures.
long long cellsInCircle(const Station& s, int unitCode, const PositionMapping& mapping,
                        const DemRaster& dem) {
    const bool geographicUnits = unitCode == UNIT_GEOGRAPHIC;
    const PixelWindow w = windowAround(s.position, s.demShift, s.reachKm, unitCode, mapping, dem);
    const double radiusUnits = s.radiusKm * 1000.0 / metresPerUnit(unitCode);
    const double radiusSquared = radiusUnits * radiusUnits;
    long long count = 0;
    std::vector<double> cx, cy;
    for (int r = w.row0; r < w.row1; ++r) {
        cx.resize(static_cast<std::size_t>(w.col1 - w.col0));
        cy.resize(cx.size());
        for (int c = w.col0; c < w.col1; ++c) {
            dem.cellCentre(r, c, cx[c - w.col0], cy[c - w.col0]);
            if (s.demShift != 0.0)
                cx[c - w.col0] -= s.demShift;
        }
        mapping.toStations(cx.size(), cx.data(), cy.data());
        for (std::size_t k = 0; k < cx.size(); ++k) {
            if (!std::isfinite(cx[k]))
                continue;
            const double y = unrolledNear(cy[k], s.position.y, geographicUnits);
            const double dx = cx[k] - s.position.x;
            const double dy = y - s.position.y;
            const bool inCircle =
                geographicUnits ? groundDistanceKm({cx[k], y}, s.position, unitCode) <= s.radiusKm
                                : dx * dx + dy * dy <= radiusSquared;
            count += inCircle ? 1 : 0;
        }
    }
    return count;
}

// A share as a percentage for a message: one decimal, and never 0.0 for a
// share that is not nothing.
std::string percentOf(long long part, long long whole) {
    const double percent = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    if (percent < 0.05)
        return "less than 0.1 %";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", percent);
    return text;
}

// Writes one file of a run directory being built; the message names the
// file as it is called once the directory is in place, and the system's reason.
std::optional<std::string> writeRunFile(
    const fs::path& stagedPath, const fs::path& shownPath,
    const std::function<std::optional<std::string>(NewFile&)>& body) {
    auto fileOrReason = NewFile::create(stagedPath.string());
    if (auto* reason = std::get_if<std::string>(&fileOrReason))
        return shownPath.string() + ": cannot be created (" + *reason + ")";
    NewFile& file = std::get<NewFile>(fileOrReason);
    auto reason = body(file);
    if (!reason)
        reason = file.finish();
    if (reason)
        return shownPath.string() + ": cannot be written (" + *reason + ")";
    return std::nullopt;
}

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// The shortest text that reads back to the same double.
std::string shortestNumber(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// The station table of a run directory computed from its DEM: the stations
// of the tile as the table gave them (an empty elevation stays empty, and
// the DEM's value is taken again), with their observed gravity when the
// table has it.
std::string demStationTable(const std::vector<int>& members, const std::vector<Station>& stations,
                            bool geographic, bool gravity) {
    std::string table = geographic ? "id,lon,lat,elevation,radius" : "id,x,y,elevation,radius";
    table += gravity ? ",gravity\n" : "\n";
    for (int i : members) {
        const StationRow& row = stations[static_cast<std::size_t>(i)].row;
        table += csvCell(row.id) + "," + shortestNumber(row.first) + "," +
                 shortestNumber(row.second) + "," +
                 (row.elevation ? shortestNumber(*row.elevation) : std::string()) + "," +
                 shortestNumber(stations[static_cast<std::size_t>(i)].radiusKm);
        // The observed gravity as written, so that a cell without a number
        // is reported by the run of the directory as by the table's.
        table += gravity ? "," + csvCell(row.gravityCell) + "\n" : "\n";
    }
    return table;
}

// The settings of a run directory computed from its DEM: the raster by its
// absolute path, so that the directory runs from anywhere.
DemSettings demSettingsOf(const PrepOptions& o, int unitCode, double rock, double water) {
    DemSettings d;
    std::error_code error;
    const fs::path dem = fs::absolute(o.demPath, error);
    d.dem = error ? o.demPath : dem.lexically_normal().string();
    d.radiusKm = o.radiusKm;
    d.unitCode = unitCode;
    d.elevationUnitCode = o.elevationUnitCode;
    d.stationsCrs = o.stationsCrs;
    d.rockDensity = rock;
    d.waterDensity = water;
    return d;
}

// Tables that korvel-batch writes into a run directory it runs.
constexpr const char* BATCH_TABLE_NAMES[] = {"results.csv", "bins.csv"};

// The names a run directory of korvel-prep holds: its own files, the listing
// korvel writes beside them and korvel-batch's tables, and with tiles the
// tiles' directories.
bool isRunFileName(const std::string& name) {
    for (const char* table : BATCH_TABLE_NAMES) {
        if (name == table)
            return true;
    }
    return name == STATION_FILE_NAME || name == ELEVATION_FILE_NAME || name == DEFAULTS_FILE_NAME ||
           name == SUMMARY_FILE_NAME || name == DEM_SETTINGS_FILE_NAME ||
           name == DEM_STATIONS_FILE_NAME;
}
bool isTileName(const std::string& name) {
    return name.size() >= 7 && name.compare(0, 5, "tile-") == 0 &&
           name.find_first_not_of("0123456789", 5) == std::string::npos;
}

// Whether an existing directory may be replaced by a new run directory: it
// holds nothing but what korvel-prep and korvel write there. The message
// names what it holds besides.
std::optional<std::string> checkReplaceable(const fs::path& dir, const std::string& shown) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(dir, ec);
    if (ec || status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (status.type() != fs::file_type::directory)
        return shown + ": exists and is no directory; korvel-prep replaces only a run directory";
    auto foreign = [&](const fs::path& where) -> std::optional<std::string> {
        return shown + ": holds " + where.string() +
               ", which korvel-prep did not write; the run directory is replaced whole, so "
               "give --out a new name or move that away";
    };
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::file_type type = it->symlink_status(ec).type();
        if (isRunFileName(name) && type == fs::file_type::regular)
            continue;
        if (!isTileName(name) || type != fs::file_type::directory)
            return foreign(fs::path(shown) / name);
        for (fs::directory_iterator f(it->path(), ec); !ec && f != end; f.increment(ec)) {
            const std::string inner = f->path().filename().string();
            if (!isRunFileName(inner) || f->symlink_status(ec).type() != fs::file_type::regular)
                return foreign(fs::path(shown) / name / inner);
        }
    }
    if (ec)
        return shown + ": cannot be read (" + ec.message() + ")";
    return std::nullopt;
}

int prepare(const PrepOptions& o, std::ostream& out, std::ostream& err, bool terminal) {
    auto fail = [&](const std::string& message) {
        err << "korvel-prep: " << message << "\n";
        return EXIT_BAD_INPUT;
    };
    ProgressLine progress(out, terminal);

    // The run directory's place: a new name, or a run directory to replace.
    fs::path target = fs::path(o.outDir).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();
    if (!target.has_filename() || target.filename() == "." || target.filename() == "..")
        return fail(o.outDir + ": cannot be a run directory (give it a name of its own)");
    if (auto reason = checkReplaceable(target, o.outDir))
        return fail(*reason);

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

    // The stations: position, radius, where the raster holds them.
    std::vector<Station> stations;
    for (const StationRow& row : table.rows) {
        Station s;
        s.row = row;
        s.position = geographic ? StationPosition{row.second, -row.first}
                                : StationPosition{row.first, row.second};
        s.radiusKm = std::clamp(row.radiusKm.value_or(o.radiusKm), MIN_RADIUS_KM, MAX_RADIUS_KM);
        s.reachKm = s.radiusKm * (1.0 + REACH_MARGIN_FRACTION) + REACH_MARGIN_KM;
        const auto shift = shiftIntoDem(s.position, mapping, dem);
        if (!shift)
            return fail(at(o.stationsPath, row.line) + "station '" + row.id +
                        "' lies outside the DEM " + o.demPath);
        s.demShift = *shift;
        // The radius itself, without the margin, is what korvel gathers within.
        (void)windowAround(s.position, s.demShift, s.radiusKm, unitCode, mapping, dem,
                           &s.radiusBeyondDem);
        stations.push_back(std::move(s));
    }

    // Elevations and grids, each station from the cells around its own samples.
    const LambertConformalConic cone;
    std::string message;
    for (Station& s : stations) {
        const std::string where = at(o.stationsPath, s.row.line) + "station '" + s.row.id + "'";
        StationRecord record;
        record.id = s.row.id;
        record.position = s.position;
        record.elevation = s.row.elevation.value_or(0.0);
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
        // The station first, then its grid's points, in the DEM's CRS.
        std::vector<double> xs{s.position.x}, ys{s.position.y};
        toDem(mapping, s.demShift, 1, xs.data(), ys.data());
        if (!dem.readWindow(windowOfSamples(xs, ys, dem), nullptr, nullptr, message))
            return fail(o.demPath + ": " + message);
        if (s.row.elevation) {
            s.elevation = *s.row.elevation;
        } else {
            const auto z = std::isfinite(xs[0]) ? dem.bilinear(xs[0], ys[0]) : std::nullopt;
            if (!z)
                return fail(where + " has no elevation and the DEM holds no value at its position");
            s.elevation = *z;
            s.elevationFromDem = true;
        }
        record.elevation = s.elevation;
        s.header = formatStationHeader(record);
        const auto positions = gridSamplePositions(s.header, cone);
        if (!positions)
            return fail(where + ": korvel would not accept its record or its grid");
        if (o.gridType == 0)
            continue;
        xs.clear();
        ys.clear();
        for (const StationPosition& p : *positions) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        toDem(mapping, s.demShift, xs.size(), xs.data(), ys.data());
        if (!dem.readWindow(windowOfSamples(xs, ys, dem), nullptr, nullptr, message))
            return fail(o.demPath + ": " + message);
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

    // The run directory is built beside its place and moved there whole.
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return fail(target.parent_path().string() + ": cannot be created (" + ec.message() +
                        ")");
    }
    const std::string leftAsItWas = "; " + o.outDir + " is left as it was";
    auto stagedOrReason = StagedDirectory::begin(target.string());
    if (auto* reason = std::get_if<std::string>(&stagedOrReason))
        return fail(o.outDir + ": cannot be written: " + *reason + leftAsItWas);
    StagedDirectory& staged = std::get<StagedDirectory>(stagedOrReason);

    const double rock = o.rockDensity.value_or(BUILT_IN_ROCK_DENSITY);
    const double water = o.waterDensity.value_or(BUILT_IN_WATER_DENSITY);
    std::vector<long long> noData(stations.size(), 0);
    std::vector<std::string> reports;
    for (std::size_t t = 0; t < groups.size(); ++t) {
        fs::path shown = o.outDir;
        fs::path staging = staged.path();
        if (o.tiles > 1) {
            char name[32];
            std::snprintf(name, sizeof name, "tile-%02zu", t + 1);
            shown /= name;
            staging /= name;
            if (auto reason = makeDirectory(staging.string()))
                return fail(shown.string() + ": cannot be created (" + *reason + ")" + leftAsItWas);
        }
        std::string stationFile;
        for (int i : groups[t])
            stationFile += stations[i].header + stations[i].gridLines;
        std::vector<ElevationCell> cells;
        progress.begin("reading " + o.demPath);
        if (!chooseCells(groups[t], stations, unitCode, mapping, dem, cells, noData, progress,
                         message))
            return fail(o.demPath + ": " + message);
        progress.end();
        for (int i : groups[t]) {
            const Station& s = stations[i];
            if (noData[i] == 0)
                continue;
            char radius[32];
            std::snprintf(radius, sizeof radius, "%g", s.radiusKm);
            err << "korvel-prep: warning: station '" << s.row.id << "' (line " << s.row.line
                << "): " << percentOf(noData[i], cellsInCircle(s, unitCode, mapping, dem))
                << " of its circle (radius " << radius
                << " km) is no-data in the DEM; the terrain there is left out\n";
        }

        progress.begin("writing " + (shown / ELEVATION_FILE_NAME).string());
        auto problem = writeRunFile(
            staging / ELEVATION_FILE_NAME, shown / ELEVATION_FILE_NAME, [&](NewFile& file) {
                std::string chunk;
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    appendElevationRecord(chunk, cells[i].x, cells[i].y, cells[i].z, geographic);
                    if (chunk.size() > (1u << 20) || i + 1 == cells.size()) {
                        if (auto reason = file.write(chunk))
                            return reason;
                        chunk.clear();
                        progress.count(static_cast<long long>(i + 1),
                                       static_cast<long long>(cells.size()));
                    }
                }
                return std::optional<std::string>();
            });
        progress.end();
        if (!problem) {
            problem = writeRunFile(staging / STATION_FILE_NAME, shown / STATION_FILE_NAME,
                                   [&](NewFile& file) { return file.write(stationFile); });
        }
        if (!problem) {
            const std::string defaults = formatRunDefaults(!cells.empty(), rock, water);
            problem = writeRunFile(staging / DEFAULTS_FILE_NAME, shown / DEFAULTS_FILE_NAME,
                                   [&](NewFile& file) { return file.write(defaults); });
        }
        if (!problem && o.demModel) {
            const std::string tileTable =
                demStationTable(groups[t], stations, geographic, table.hasGravity);
            problem = writeRunFile(staging / DEM_STATIONS_FILE_NAME, shown / DEM_STATIONS_FILE_NAME,
                                   [&](NewFile& file) { return file.write(tileTable); });
        }
        if (!problem && o.demModel) {
            const std::string settings = formatDemSettings(demSettingsOf(o, unitCode, rock, water));
            problem = writeRunFile(staging / DEM_SETTINGS_FILE_NAME, shown / DEM_SETTINGS_FILE_NAME,
                                   [&](NewFile& file) { return file.write(settings); });
        }
        if (problem)
            return fail(*problem + leftAsItWas);
        reports.push_back(shown.string() + ": " + std::to_string(groups[t].size()) + " stations, " +
                          std::to_string(cells.size()) + " elevation points\n");
    }
    if (auto reason = staged.commit())
        return fail(*reason + leftAsItWas);
    for (const std::string& line : reports)
        out << line;
    out << "run with: cd "
        << (o.tiles > 1 ? (std::filesystem::path(o.outDir) / "tile-01").string() : o.outDir)
        << " && korvel\n";
    return EXIT_PREPARED;
}

}  // namespace

int prepareRun(const PrepOptions& o, std::ostream& out, std::ostream& err, bool terminal) {
    try {
        return prepare(o, out, err, terminal);
    } catch (const std::bad_alloc&) {
        // The run directory being built is removed on the way out.
        err << "korvel-prep: not enough memory for the run (the elevation cells within reach of "
               "a tile's stations are held to be ordered: a smaller --radius or more --tiles)\n";
        return EXIT_BAD_INPUT;
    }
}

}  // namespace korvel::prep
