// Writes the inputs of korvel-prep's end-to-end cases, and the reference run
// directory against which its results are compared.
//
//   make_prep_fixture hills utm|utm-feet|geographic DIR
//       DIR/dem.tif, a sum of Gaussian hills sampled at the cell centres, and
//       DIR/stations.csv (x, y in metres or in feet of UTM zone 34 S, the
//       raster in metres; or lon, lat in degrees east of WGS 84, the raster at
//       30 arc-seconds)
//   make_prep_fixture reference utm|utm-feet|geographic RUN_DIR REF_DIR
//       REF_DIR: the run directory RUN_DIR (its DEFAULT.CFG copied) with every elevation replaced
//       by the hills' exact value: at each station, at each point of its grid (laid out here from
//       the grid's own definition, true to north and scale around the station) and at each
//       elevation record
//   make_prep_fixture bad DIR
//       the rasters and tables of the bad-input cases
//   make_prep_fixture sparse DIR
//       DIR/dem.tif, 20,000 x 20,000 cells of 10 m in UTM zone 34 S, stored
//       sparse (every block unwritten, read as 0 m: a file of a few kB), and
//       DIR/corners.csv, a station 4 km inside each of two opposite corners,
//       and DIR/centre.csv, one station in the middle
//   make_prep_fixture large DIR CELLS STATIONS [CELL_M]
//       a CELLS x CELLS raster of CELL_M (default 25) m cells in UTM zone 34 S,
//       a tiled and compressed GeoTIFF, and a table of STATIONS stations
//       spread over its inner part, for timing large surveys
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include "tests/prep/RasterFixture.hpp"
#include "tests/support/GridFileOrder.hpp"

using korvel::test::RasterLayout;
using korvel::test::writeRaster;

namespace {

constexpr double PI = std::numbers::pi;

// Clarke 1866, the ellipsoid of korvel's local frames: semi-major axis, m, and
// first eccentricity squared.
constexpr double CLARKE_A = 6378206.4;
constexpr double CLARKE_E2 = 1.0 - (6356583.8 / 6378206.4) * (6356583.8 / 6378206.4);

// One hill: centre (km east and north of the survey's origin), height (m), width (km).
struct Hill {
    double eastKm;
    double northKm;
    double heightM;
    double sigmaKm;
};

// The survey area of each kind.
// UTM zone 34 S: the raster's upper-left corner and cell, metres.
constexpr double UTM_WEST = 300000.0;
constexpr double UTM_NORTH = 6250000.0;
constexpr double UTM_CELL = 100.0;
constexpr int UTM_CELLS = 300;
// WGS 84: the raster's upper-left corner, degrees (east positive), cell 30".
constexpr double GEO_WEST = 18.0;
constexpr double GEO_NORTH = -33.5;
constexpr double GEO_CELL = 1.0 / 120.0;
constexpr int GEO_COLUMNS = 72;
constexpr int GEO_ROWS = 60;
// The origin of the hills' km coordinates for the geographic survey.
constexpr double GEO_ORIGIN_LAT = -33.75;
constexpr double GEO_ORIGIN_LON = 18.3;

const std::vector<Hill> UTM_HILLS = {
    {12.0, -14.0, 650.0, 2.2}, {18.5, -9.0, 420.0, 3.0}, {9.0, -20.0, 300.0, 1.8}};
const std::vector<Hill> GEO_HILLS = {
    {-3.0, 2.0, 700.0, 7.0}, {6.0, -4.0, 450.0, 8.0}, {-8.0, -9.0, 350.0, 6.5}};
constexpr double BASE_M = 150.0;
// The international foot, m.
constexpr double FOOT_M = 0.3048;

double hills(const std::vector<Hill>& h, double eastKm, double northKm) {
    double z = BASE_M;
    for (const Hill& hill : h) {
        const double de = eastKm - hill.eastKm;
        const double dn = northKm - hill.northKm;
        z += hill.heightM * std::exp(-(de * de + dn * dn) / (2.0 * hill.sigmaKm * hill.sigmaKm));
    }
    return z;
}

// Radii of curvature of Clarke 1866 at a latitude, m: meridian and prime vertical.
void radii(double latitudeDeg, double& m, double& n) {
    const double s = std::sin(latitudeDeg * PI / 180.0);
    const double w = 1.0 - CLARKE_E2 * s * s;
    m = CLARKE_A * (1.0 - CLARKE_E2) / std::pow(w, 1.5);
    n = CLARKE_A / std::sqrt(w);
}

// The geographic survey's hills at a longitude (east) and latitude.
double geoSurface(double lonEast, double lat) {
    double m = 0.0, n = 0.0;
    radii(GEO_ORIGIN_LAT, m, n);
    const double north = (lat - GEO_ORIGIN_LAT) * PI / 180.0 * m / 1000.0;
    const double east = (lonEast - GEO_ORIGIN_LON) * PI / 180.0 * n *
                        std::cos(GEO_ORIGIN_LAT * PI / 180.0) / 1000.0;
    return hills(GEO_HILLS, east, north);
}

double utmSurface(double x, double y) {
    return hills(UTM_HILLS, (x - UTM_WEST) / 1000.0, (y - UTM_NORTH) / 1000.0);
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

int writeHills(const std::string& kind, const std::string& dir) {
    RasterLayout layout;
    if (kind == "utm" || kind == "utm-feet") {
        // The table in metres, or in feet of the same zone.
        const double metresPerUnit = kind == "utm" ? 1.0 : FOOT_M;
        layout.crs = "EPSG:32734";
        layout.originX = UTM_WEST;
        layout.originY = UTM_NORTH;
        layout.cellX = layout.cellY = UTM_CELL;
        layout.columns = layout.rows = UTM_CELLS;
        if (!writeRaster(dir + "/dem.tif", layout, utmSurface))
            return 1;
        // Elevations as the survey measured them, one left to the DEM.
        std::ostringstream csv;
        csv << "id,x,y,elevation\n";
        const double stations[][2] = {{312000.0, 6236000.0},
                                      {315500.0, 6241200.0},
                                      {309800.0, 6229700.0},
                                      {318200.0, 6232400.0}};
        for (int i = 0; i < 4; ++i) {
            char line[160];
            const double z = utmSurface(stations[i][0], stations[i][1]);
            if (i == 2)
                std::snprintf(line, sizeof line, "UTM-%d,%.4f,%.4f,\n", i + 1,
                              stations[i][0] / metresPerUnit, stations[i][1] / metresPerUnit);
            else
                std::snprintf(line, sizeof line, "\"UTM-%d, hill %d\",%.4f,%.4f,%.3f\n", i + 1,
                              i + 1, stations[i][0] / metresPerUnit, stations[i][1] / metresPerUnit,
                              z);
            csv << line;
        }
        return writeText(dir + "/stations.csv", csv.str()) ? 0 : 1;
    }
    layout.crs = "EPSG:4326";
    layout.originX = GEO_WEST;
    layout.originY = GEO_NORTH;
    layout.cellX = layout.cellY = GEO_CELL;
    layout.columns = GEO_COLUMNS;
    layout.rows = GEO_ROWS;
    if (!writeRaster(dir + "/dem.tif", layout, geoSurface))
        return 1;
    std::ostringstream csv;
    csv << "id,lon,lat,elevation,radius\n";
    const double stations[][2] = {
        {18.27, -33.73}, {18.34, -33.78}, {18.22, -33.80}, {18.36, -33.70}};
    for (int i = 0; i < 4; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "GEO-%d,%.4f,%.4f,%.3f,%s\n", i + 1, stations[i][0],
                      stations[i][1], geoSurface(stations[i][0], stations[i][1]),
                      i == 1 ? "12" : "");
        csv << line;
    }
    return writeText(dir + "/stations.csv", csv.str()) ? 0 : 1;
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line))
        lines.push_back(line);
    return lines;
}

// The grid's points in km east and north of the station, in the order of the
// station record's grid lines: 12 x 12 at 0.5 km, for type 2 with rows 5-8
// carrying their four inner rows of 16 points at 0.125 km between outer
// columns 4 and 9.
std::vector<std::pair<double, double>> gridLayout(int type) {
    std::vector<std::pair<double, double>> p;
    for (const korvel::test::GridEntry& e : korvel::test::gridFileOrder(type))
        p.push_back({e.x, e.y});
    return p;
}

int writeReference(const std::string& kind, const std::string& run, const std::string& ref) {
    const bool geographic = kind == "geographic";
    const double metresPerUnit = kind == "utm-feet" ? FOOT_M : 1.0;
    auto surface = [&](double x, double y) {
        // Station units: metres, or latitude and longitude positive west.
        return geographic ? geoSurface(-y, x) : utmSurface(x * metresPerUnit, y * metresPerUnit);
    };
    std::error_code copyError;
    std::filesystem::copy_file(run + "/DEFAULT.CFG", ref + "/DEFAULT.CFG",
                               std::filesystem::copy_options::overwrite_existing, copyError);
    if (copyError)
        return 1;
    const std::vector<std::string> in = readLines(run + "/STATIONS.DAT");
    std::ostringstream out;
    for (std::size_t i = 0; i + 2 < in.size();) {
        out << in[i] << "\n";
        std::istringstream r2(in[i + 1]);
        double x, y, z, radius;
        int unit, elevationUnit;
        r2 >> x >> y >> z >> radius >> unit >> elevationUnit;
        char line[200];
        std::snprintf(line, sizeof line, "%.10f %.10f %.3f %.6f %d %d\n", x, y, surface(x, y),
                      radius, unit, elevationUnit);
        out << line << in[i + 2] << "\n";
        std::istringstream r3(in[i + 2]);
        int type = 0;
        r3 >> type;
        i += 3;
        if (type == 0)
            continue;
        // The grid points on the ground around the station.
        double m = 0.0, n = 0.0;
        if (geographic)
            radii(x, m, n);
        int field = 0;
        for (const auto& [e, nn] : gridLayout(type)) {
            double px = 0.0, py = 0.0;
            if (geographic) {
                px = x + nn * 1000.0 / m * 180.0 / PI;
                py = y - e * 1000.0 / (n * std::cos(x * PI / 180.0)) * 180.0 / PI;
            } else {
                px = x + e * 1000.0 / metresPerUnit;
                py = y + nn * 1000.0 / metresPerUnit;
            }
            std::snprintf(line, sizeof line, "%6.1f", surface(px, py));
            out << line;
            if (++field % 12 == 0)
                out << "\n";
        }
        i += type == 1 ? 12 : 32;
    }
    if (!writeText(ref + "/STATIONS.DAT", out.str()))
        return 1;
    std::ostringstream terrain;
    for (const std::string& line : readLines(run + "/TERRAIN.XYZ")) {
        std::istringstream r(line);
        double x, y, z;
        r >> x >> y >> z;
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%.9f %.9f %.3f\n", x, y, surface(x, y));
        terrain << buffer;
    }
    return writeText(ref + "/TERRAIN.XYZ", terrain.str()) ? 0 : 1;
}

int writeBad(const std::string& dir) {
    RasterLayout layout;
    layout.crs = "EPSG:32734";
    layout.originX = UTM_WEST;
    layout.originY = UTM_NORTH;
    layout.cellX = layout.cellY = 500.0;
    layout.columns = layout.rows = 60;
    if (!writeRaster(dir + "/dem.tif", layout, utmSurface))
        return 1;
    RasterLayout bare = layout;
    bare.crs.clear();
    bare.georeferenced = false;
    if (!writeRaster(dir + "/plain.tif", bare, utmSurface))
        return 1;
    return writeText(dir + "/not_a_raster.tif", "this is no raster\n") ? 0 : 1;
}

int writeSparse(const std::string& dir) {
    constexpr int CELLS = 20000;
    constexpr double CELL_M = 10.0;
    GDALAllRegister();
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (gtiff == nullptr)
        return 1;
    const char* options[] = {"TILED=YES", "SPARSE_OK=TRUE", "COMPRESS=DEFLATE", nullptr};
    GDALDataset* ds = gtiff->Create((dir + "/dem.tif").c_str(), CELLS, CELLS, 1, GDT_Float32,
                                    const_cast<char**>(options));
    if (ds == nullptr)
        return 1;
    double gt[6] = {UTM_WEST, CELL_M, 0.0, UTM_NORTH, 0.0, -CELL_M};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.SetFromUserInput("EPSG:32734");
    ds->SetSpatialRef(&srs);
    GDALClose(ds);
    const double side = CELLS * CELL_M;
    char text[256];
    std::snprintf(text, sizeof text, "id,x,y,elevation\nNW,%.1f,%.1f,0\nSE,%.1f,%.1f,0\n",
                  UTM_WEST + 4000.0, UTM_NORTH - 4000.0, UTM_WEST + side - 4000.0,
                  UTM_NORTH - side + 4000.0);
    if (!writeText(dir + "/corners.csv", text))
        return 1;
    std::snprintf(text, sizeof text, "id,x,y,elevation\nMID,%.1f,%.1f,0\n", UTM_WEST + side / 2,
                  UTM_NORTH - side / 2);
    return writeText(dir + "/centre.csv", text) ? 0 : 1;
}

int writeLarge(const std::string& dir, int cells, int stationCount, double cellM) {
    // Written straight into a tiled, compressed GeoTIFF a band of rows at a
    // time (a raster of 40,000 x 40,000 cells would not fit in memory).
    GDALAllRegister();
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (gtiff == nullptr)
        return 1;
    const char* options[] = {"TILED=YES", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER", nullptr};
    GDALDataset* ds = gtiff->Create((dir + "/dem.tif").c_str(), cells, cells, 1, GDT_Float32,
                                    const_cast<char**>(options));
    if (ds == nullptr)
        return 1;
    double gt[6] = {UTM_WEST, cellM, 0.0, UTM_NORTH, 0.0, -cellM};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.SetFromUserInput("EPSG:32734");
    ds->SetSpatialRef(&srs);
    constexpr int BAND_ROWS = 256;
    std::vector<float> band(static_cast<std::size_t>(cells) * BAND_ROWS);
    bool ok = true;
    for (int r0 = 0; r0 < cells && ok; r0 += BAND_ROWS) {
        const int n = std::min(BAND_ROWS, cells - r0);
        for (int r = 0; r < n; ++r) {
            const double y = UTM_NORTH - (r0 + r + 0.5) * cellM;
            const double across = std::cos((y - UTM_NORTH) / 6250.0);
            for (int c = 0; c < cells; ++c) {
                const double x = UTM_WEST + (c + 0.5) * cellM;
                band[static_cast<std::size_t>(r) * cells + c] =
                    static_cast<float>(500.0 + 200.0 * std::sin((x - UTM_WEST) / 7500.0) * across);
            }
        }
        ok = ds->GetRasterBand(1)->RasterIO(GF_Write, 0, r0, cells, n, band.data(), cells, n,
                                            GDT_Float32, 0, 0, nullptr) == CE_None;
    }
    GDALClose(ds);
    if (!ok)
        return 1;
    const double side = cellM * cells;
    std::ostringstream csv;
    csv << "id,x,y,elevation\n";
    // A fixed sequence spreads the stations over the middle 60 % of the raster.
    std::uint32_t state = 12345;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < stationCount; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "S%04d,%.1f,%.1f,\n", i + 1,
                      UTM_WEST + side * (0.2 + 0.6 * next()),
                      UTM_NORTH - side * (0.2 + 0.6 * next()));
        csv << line;
    }
    return writeText(dir + "/stations.csv", csv.str()) ? 0 : 1;
}

// Creates the directory a mode writes into, with its parents.
bool makeDirectory(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        std::cerr << "make_prep_fixture: " << dir << ": " << error.message() << "\n";
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "hills")
        return makeDirectory(a[2]) ? writeHills(a[1], a[2]) : 1;
    if (a.size() == 4 && a[0] == "reference")
        return makeDirectory(a[3]) ? writeReference(a[1], a[2], a[3]) : 1;
    if (a.size() == 2 && a[0] == "bad")
        return makeDirectory(a[1]) ? writeBad(a[1]) : 1;
    if (a.size() == 2 && a[0] == "sparse")
        return makeDirectory(a[1]) ? writeSparse(a[1]) : 1;
    if ((a.size() == 4 || a.size() == 5) && a[0] == "large")
        return makeDirectory(a[1]) ? writeLarge(a[1], std::stoi(a[2]), std::stoi(a[3]),
                                                a.size() == 5 ? std::stod(a[4]) : 25.0)
                                   : 1;
    std::cerr
        << "usage: make_prep_fixture hills KIND DIR | reference KIND "
           "RUN_DIR REF_DIR | bad DIR | sparse DIR | large DIR CELLS STATIONS [CELL_M] (KIND: utm, "
           "utm-feet or "
           "geographic)\n";
    return 2;
}
