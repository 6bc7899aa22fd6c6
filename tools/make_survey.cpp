// Writes a synthetic survey for tests and benchmarks: a station file in
// metres, an irregularly spaced elevation file sampled from a synthetic DEM
// on a regular lattice with noise, and a DEFAULT.CFG that sends the listing
// to SUMMARY.LST.
//
//   make_survey DIR STATIONS SIDE [RADIUS_M [SEED]]
//
// SIDE is the number of lattice points along each side (SIDE * SIDE
// records, 25 m apart); stations lie at random inside the lattice, every
// fifth one with a 12 x 12 grid and every seventh with a 16 x 16 inner grid.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SurveyDefaults.hpp"
#include "SyntheticSurvey.hpp"

namespace {

using korvel::tools::SURVEY_ORIGIN_X_M;
using korvel::tools::SURVEY_ORIGIN_Y_M;
using korvel::tools::SURVEY_SPACING_M;
using korvel::tools::surveyTerrain;

// Writes one station; its grid (type 1 or 2) samples the terrain in file
// order: rows north to south, columns west to east, the inner points of
// type 2 inside outer rows 5 to 8.
void writeStation(std::FILE* f, int k, double x, double y, double radius, int gridType) {
    std::fprintf(f, "SYNTHETIC STATION %d\r\n", k);
    std::fprintf(f, "%.2f %.2f %.1f %.1f 1 1\r\n", x, y, surveyTerrain(x, y), radius);
    // Grid corner 2.75 km west and north of the station: an unrotated grid.
    const double cx = x - 2750.0, cy = y + 2750.0;
    std::fprintf(f, "%d %.2f %.2f\r\n", gridType, cx, cy);
    if (gridType == 0)
        return;
    std::vector<double> heights;
    auto outer = [&](int i, int j) {
        heights.push_back(surveyTerrain(cx + 500.0 * (i - 1), cy - 500.0 * (j - 1)));
    };
    for (int j = 1; j <= 12; ++j) {
        if (gridType == 1 || j < 5 || j > 8) {
            for (int i = 1; i <= 12; ++i)
                outer(i, j);
            continue;
        }
        for (int i = 1; i <= 4; ++i)
            outer(i, j);
        const double fx = cx + 1500.0 + 312.5, fy = cy - 500.0 * (j - 1) + 187.5;
        for (int kk = 1; kk <= 4; ++kk) {
            for (int m = 1; m <= 16; ++m)
                heights.push_back(surveyTerrain(fx + 125.0 * (m - 1), fy - 125.0 * (kk - 1)));
        }
        for (int i = 9; i <= 12; ++i)
            outer(i, j);
    }
    for (std::size_t n = 0; n < heights.size(); ++n) {
        std::fprintf(f, "%6ld", std::lround(heights[n]));
        if (n % 12 == 11)
            std::fputs("\r\n", f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_survey DIR STATIONS SIDE [RADIUS_M [SEED]]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int stations = std::atoi(argv[2]);
    const int side = std::atoi(argv[3]);
    const double radius = argc > 4 ? std::atof(argv[4]) : 1500.0;
    const unsigned seed = argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 1u;
    std::mt19937_64 rng(seed);

    std::FILE* elev = std::fopen((dir + "/ELEV.DAT").c_str(), "wb");
    if (elev == nullptr)
        return 1;
    korvel::tools::forEachSurveyRecord(side, rng, [elev](double x, double y, double z) {
        std::fprintf(elev, "%.1f %.1f %.2f\r\n", x, y, z);
        return true;
    });
    std::fclose(elev);

    const double extent = SURVEY_SPACING_M * (side - 1);
    std::uniform_real_distribution<double> where(0.1 * extent, 0.9 * extent);
    std::FILE* st = std::fopen((dir + "/STATION.DAT").c_str(), "wb");
    if (st == nullptr)
        return 1;
    for (int k = 1; k <= stations; ++k) {
        const double x = SURVEY_ORIGIN_X_M + where(rng), y = SURVEY_ORIGIN_Y_M + where(rng);
        writeStation(st, k, x, y, radius, k % 7 == 0 ? 2 : k % 5 == 0 ? 1 : 0);
    }
    std::fclose(st);

    if (!korvel::tools::writeSurveyDefaults(dir))
        return 1;
    return 0;
}
