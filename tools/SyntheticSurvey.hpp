// The synthetic survey of the run benchmark and the differential tests: a
// lattice DEM of rolling hills on a regional slope, with noise, in metres at
// UTM-like positions. The survey generator writes it to files; the tests of
// the prism kernel rebuild one of its stations from it without files.
#pragma once

#include <cmath>
#include <random>

namespace korvel::tools {

// Lattice spacing of the synthetic DEM, metres.
inline constexpr double SURVEY_SPACING_M = 25.0;
// South-west corner of the lattice, metres (a UTM-like false origin).
inline constexpr double SURVEY_ORIGIN_X_M = 400000.0;
inline constexpr double SURVEY_ORIGIN_Y_M = 5000000.0;
// Half the width of the uniform noise added to each record's height, metres.
inline constexpr double SURVEY_NOISE_M = 1.5;

// Height of the synthetic terrain in metres at plane position (x, y) metres.
inline double surveyTerrain(double x, double y) {
    const double u = (x - SURVEY_ORIGIN_X_M) / 1000.0;
    const double v = (y - SURVEY_ORIGIN_Y_M) / 1000.0;
    return 300.0 + 12.0 * u - 5.0 * v + 120.0 * std::sin(u / 1.7) * std::cos(v / 2.3) +
           60.0 * std::sin((u + v) / 0.9);
}

// The records of a side x side lattice in file order (rows north to south,
// columns west to east): visit(x, y, height), the height with its noise, one
// draw of `random` a record.
template <class Visit>
void forEachSurveyRecord(int side, std::mt19937_64& random, Visit&& visit) {
    std::uniform_real_distribution<double> noise(-SURVEY_NOISE_M, SURVEY_NOISE_M);
    for (int r = 0; r < side; ++r) {
        const double y = SURVEY_ORIGIN_Y_M + SURVEY_SPACING_M * (side - 1 - r);
        for (int c = 0; c < side; ++c) {
            const double x = SURVEY_ORIGIN_X_M + SURVEY_SPACING_M * c;
            if (!visit(x, y, surveyTerrain(x, y) + noise(random)))
                return;
        }
    }
}

}  // namespace korvel::tools
