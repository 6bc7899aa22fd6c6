// Writes one survey on a lattice DEM in a chosen unit of position, every
// position moved by a chosen distance: the same survey whatever the unit,
// for the test that the corrections do not depend on it.
//
//   make_lattice_survey DIR UNIT_CODE MOVE_KM
//
// UNIT_CODE is 1 (metres), 2 (feet), 4 (kilometres), 5 (miles) or 6
// (yards); elevations are in metres throughout. The DEM is a 70 x 70 lattice
// of 150 m cells on UTM-like coordinates with smooth relief of about 400 m;
// four stations lie between lattice points and on them, without a grid and
// with grids of type 1 and 2. Positions are written with 17 significant
// digits, so that each is the nearest double to the same position in metres
// converted to the unit.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SurveyDefaults.hpp"

namespace {

// Lattice spacing of the DEM and its number of points per side.
constexpr double SPACING_M = 150.0;
constexpr int SIDE = 70;
// South-west corner of the lattice, metres (a UTM easting and northing).
constexpr double ORIGIN_X_M = 412000.0;
constexpr double ORIGIN_Y_M = 4715000.0;

// Units per metre for the unit codes 1-6 (3, geographic, is not used).
double perMetre(int unitCode) {
    switch (unitCode) {
        case 1:
            return 1.0;
        case 2:
            return 1.0 / 0.3048;
        case 4:
            return 0.001;
        case 5:
            return 1.0 / 1609.344;
        case 6:
            return 1.0 / 0.9144;
        default:
            return 0.0;
    }
}

// Terrain height in metres at plane position (x, y) metres.
double terrain(double x, double y) {
    const double u = (x - ORIGIN_X_M) / 1000.0;
    const double v = (y - ORIGIN_Y_M) / 1000.0;
    return 250.0 + 9.0 * u - 6.0 * v + 140.0 * std::sin(u / 1.3) * std::cos(v / 1.9) +
           45.0 * std::sin((u - v) / 0.8);
}

struct Station {
    const char* id;
    double x, y;    // metres
    double radius;  // metres
    int gridType;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_lattice_survey DIR UNIT_CODE MOVE_KM\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int unit = std::atoi(argv[2]);
    const double scale = perMetre(unit);
    if (scale == 0.0)
        return 2;
    const double moveM = std::atof(argv[3]) * 1000.0;
    auto position = [&](double metres) { return (metres + moveM) * scale; };

    std::FILE* elev = std::fopen((dir + "/ELEV.DAT").c_str(), "wb");
    if (elev == nullptr)
        return 1;
    for (int r = 0; r < SIDE; ++r) {
        for (int c = 0; c < SIDE; ++c) {
            const double x = ORIGIN_X_M + SPACING_M * c;
            const double y = ORIGIN_Y_M + SPACING_M * r;
            std::fprintf(elev, "%.17g %.17g %.3f\r\n", position(x), position(y), terrain(x, y));
        }
    }
    std::fclose(elev);

    const double mid = SPACING_M * (SIDE / 2);
    const Station stations[] = {
        {"BETWEEN LATTICE POINTS, NO GRID", ORIGIN_X_M + mid + 61.0, ORIGIN_Y_M + mid + 37.0,
         2500.0, 0},
        {"ON A LATTICE POINT, NO GRID", ORIGIN_X_M + mid - 600.0, ORIGIN_Y_M + mid + 450.0, 3950.0,
         0},
        {"BETWEEN LATTICE POINTS, GRID TYPE 1", ORIGIN_X_M + mid + 512.5, ORIGIN_Y_M + mid - 333.0,
         3950.0, 1},
        {"ON A LATTICE POINT, GRID TYPE 2", ORIGIN_X_M + mid + 150.0, ORIGIN_Y_M + mid - 300.0,
         3070.0, 2},
    };
    std::FILE* st = std::fopen((dir + "/STATION.DAT").c_str(), "wb");
    if (st == nullptr)
        return 1;
    for (const Station& s : stations) {
        std::fprintf(st, "%s\r\n", s.id);
        std::fprintf(st, "%.17g %.17g %.3f %.17g %d 1\r\n", position(s.x), position(s.y),
                     terrain(s.x, s.y), s.radius * scale, unit);
        // The grid's north-west corner 2.75 km west and north: an unrotated grid.
        const double cx = s.x - 2750.0, cy = s.y + 2750.0;
        std::fprintf(st, "%d %.17g %.17g\r\n", s.gridType, position(cx), position(cy));
        if (s.gridType == 0)
            continue;
        std::vector<double> heights;
        for (int j = 1; j <= 12; ++j) {
            auto outer = [&](int i) {
                heights.push_back(terrain(cx + 500.0 * (i - 1), cy - 500.0 * (j - 1)));
            };
            if (s.gridType == 1 || j < 5 || j > 8) {
                for (int i = 1; i <= 12; ++i)
                    outer(i);
                continue;
            }
            for (int i = 1; i <= 4; ++i)
                outer(i);
            for (int k = 1; k <= 4; ++k) {
                for (int m = 1; m <= 16; ++m) {
                    heights.push_back(terrain(cx + 1812.5 + 125.0 * (m - 1),
                                              cy - 500.0 * (j - 1) + 187.5 - 125.0 * (k - 1)));
                }
            }
            for (int i = 9; i <= 12; ++i)
                outer(i);
        }
        for (std::size_t n = 0; n < heights.size(); ++n) {
            std::fprintf(st, "%6ld", std::lround(heights[n]));
            if (n % 12 == 11)
                std::fputs("\r\n", st);
        }
    }
    std::fclose(st);

    if (!korvel::tools::writeSurveyDefaults(dir))
        return 1;
    return 0;
}
