// Writes one terrain around a station twice: in metres, and in latitude and
// longitude around stations at real places from 60 S to 80 N, the geographic
// positions found on the ground by an independent geodesic (Vincenty's direct
// solution on Clarke 1866). Each place, and the metric survey, has three
// stations at the same spot: no grid, a 12 x 12 grid and a 12 x 12 grid with
// its 16 x 16 inner grid, the grids laid out true to north with their corner
// 3.889 km to the north-west.
//
//   make_places_survey DIR
//
// writes DIR/metric and DIR/geographic, each with STATION.DAT, ELEV.DAT and
// DEFAULT.CFG, and DIR/places.txt naming the geographic stations' places in
// station order.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/projection/Geodesic.hpp"
#include "tests/support/GridFileOrder.hpp"
#include "tools/SurveyDefaults.hpp"

namespace {

using korvel::test::LatLon;

struct Place {
    const char* name;  // one word
    double latitude;   // degrees north
    double longitude;  // degrees west; east longitudes negative
};

const Place PLACES[] = {
    {"Winnipeg", 49.90, 97.14},    {"Ottawa", 45.42, 75.70},        {"Yellowknife", 62.45, 114.37},
    {"Mexico_City", 19.43, 99.13}, {"Quito", -0.18, 78.47},         {"Olinda", -8.01, 34.86},
    {"Cape_Town", -33.92, -18.42}, {"Luxembourg", 49.61, -6.13},    {"Bergen", 60.39, -5.32},
    {"Tokyo", 35.68, -139.69},     {"Sydney", -33.87, -151.21},     {"Svalbard", 78.22, -15.65},
    {"Fiji", -18.14, -178.44},     {"Taveuni_180", -16.80, -180.0}, {"Aleutians", 51.88, 176.66},
    {"60_S", -60.0, 45.0},
};

// Points of the terrain file, on a disc of this radius around the station, km.
constexpr int TERRAIN_POINTS = 2400;
constexpr double TERRAIN_DISC_KM = 8.0;
// The stations' radius, km.
constexpr double RADIUS_KM = 7.5;
// Where the metric survey lies, metres.
constexpr double METRIC_X_M = 500000.0;
constexpr double METRIC_Y_M = 5000000.0;

// Two hills on a plain: height in metres at e km east and n km north of the station.
double terrain(double e, double n) {
    return 200.0 + 350.0 * std::exp(-((e - 2.0) * (e - 2.0) + (n - 1.5) * (n - 1.5)) / 2.0) +
           250.0 * std::exp(-((e + 2.5) * (e + 2.5) + (n + 2.0) * (n + 2.0)) / 3.0);
}

struct Offset {
    double e;  // km east
    double n;  // km north
};

// The terrain file's points: a sunflower pattern filling the disc evenly.
std::vector<Offset> terrainPoints() {
    const double golden = std::acos(-1.0) * (3.0 - std::sqrt(5.0));
    std::vector<Offset> points;
    for (int i = 0; i < TERRAIN_POINTS; ++i) {
        const double r = TERRAIN_DISC_KM * std::sqrt((i + 0.5) / TERRAIN_POINTS);
        points.push_back({r * std::cos(i * golden), r * std::sin(i * golden)});
    }
    return points;
}

// The grid's points in file order, offsets from the station (unrotated grid,
// corner at (-2.75, 2.75) km): rows north to south, columns west to east, the
// inner points of type 2 inside outer rows 5 to 8 at the centres of their
// 0.125 km sub-cells.
std::vector<Offset> gridPoints(int gridType) {
    std::vector<Offset> points;
    for (const korvel::test::GridEntry& e : korvel::test::gridFileOrder(gridType))
        points.push_back({e.x, e.y});
    return points;
}

// The geographic position e km east and n km north of `from` on the ground.
LatLon onTheGround(const LatLon& from, double e, double n) {
    const double distance = std::hypot(e, n);
    if (distance == 0.0)
        return from;
    const double azimuth = std::atan2(e, n) * 180.0 / std::acos(-1.0);
    return korvel::test::geodesicDirect(from, azimuth, distance);
}

void writeGrid(std::FILE* f, int gridType) {
    const std::vector<Offset> grid = gridPoints(gridType);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        std::fprintf(f, "%6ld", std::lround(terrain(grid[k].e, grid[k].n)));
        if (k % 12 == 11)
            std::fputs("\r\n", f);
    }
}

const char* const GRID_NAMES[] = {"NO GRID", "GRID TYPE 1", "GRID TYPE 2"};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_places_survey DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string metric = dir + "/metric";
    const std::string geographic = dir + "/geographic";
    if (std::system(("mkdir -p '" + metric + "' '" + geographic + "'").c_str()) != 0)
        return 1;
    const std::vector<Offset> points = terrainPoints();
    const double stationHeight = terrain(0.0, 0.0);

    // In metres.
    std::FILE* st = std::fopen((metric + "/STATION.DAT").c_str(), "wb");
    for (int gridType = 0; gridType <= 2; ++gridType) {
        std::fprintf(st, "METRIC %s\r\n", GRID_NAMES[gridType]);
        std::fprintf(st, "%.3f %.3f %.2f %.1f 1 1\r\n", METRIC_X_M, METRIC_Y_M, stationHeight,
                     RADIUS_KM * 1000.0);
        std::fprintf(st, "%d %.3f %.3f\r\n", gridType, METRIC_X_M - 2750.0, METRIC_Y_M + 2750.0);
        if (gridType != 0)
            writeGrid(st, gridType);
    }
    std::fclose(st);
    std::FILE* elev = std::fopen((metric + "/ELEV.DAT").c_str(), "wb");
    for (const Offset& p : points) {
        std::fprintf(elev, "%.3f %.3f %.2f\r\n", METRIC_X_M + 1000.0 * p.e,
                     METRIC_Y_M + 1000.0 * p.n, terrain(p.e, p.n));
    }
    std::fclose(elev);
    korvel::tools::writeSurveyDefaults(metric);

    // In latitude and longitude (positive west), at every place.
    st = std::fopen((geographic + "/STATION.DAT").c_str(), "wb");
    elev = std::fopen((geographic + "/ELEV.DAT").c_str(), "wb");
    std::FILE* names = std::fopen((dir + "/places.txt").c_str(), "wb");
    for (const Place& place : PLACES) {
        const LatLon station{place.latitude, place.longitude};
        // The grid's corner 3.889 km to the true north-west.
        const LatLon corner = onTheGround(station, -2.75, 2.75);
        for (int gridType = 0; gridType <= 2; ++gridType) {
            std::fprintf(st, "%s %s\r\n", place.name, GRID_NAMES[gridType]);
            std::fprintf(st, "%.9f %.9f %.2f %.1f 3 1\r\n", station.latitude, station.longitude,
                         stationHeight, RADIUS_KM);
            std::fprintf(st, "%d %.9f %.9f\r\n", gridType, corner.latitude, corner.longitude);
            if (gridType != 0)
                writeGrid(st, gridType);
            std::fprintf(names, "%s %d\n", place.name, gridType);
        }
        for (const Offset& p : points) {
            const LatLon q = onTheGround(station, p.e, p.n);
            std::fprintf(elev, "%.9f %.9f %.2f\r\n", q.latitude, q.longitude, terrain(p.e, p.n));
        }
    }
    std::fclose(names);
    std::fclose(elev);
    std::fclose(st);
    korvel::tools::writeSurveyDefaults(geographic);
    return 0;
}
