/*
 * Computes how brightly a low sun in the north-west lights each cell of an elevation grid stored
 * row by row from the north. Each cell's slope comes from its eight neighbours, and the shade is
 * the cosine between the surface's normal and the sun. Cells without an elevation stay NaN, as
 * does the whole result when the sizes disagree.
 */
#include "batch/Hillshade.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvel {

namespace {

// The sun: azimuth clockwise from north, and altitude above the horizon, radians.
constexpr double SUN_AZIMUTH = 315.0 * std::numbers::pi / 180.0;
constexpr double SUN_ALTITUDE = 45.0 * std::numbers::pi / 180.0;

}  // namespace

std::vector<double> hillshade(const std::vector<double>& elevationKm, int columns, int rows,
                              double cellKm) {
    std::vector<double> shade(elevationKm.size(), std::nan(""));
    if (columns <= 0 || rows <= 0 || elevationKm.size() != static_cast<std::size_t>(columns) * rows)
        return shade;
    // The sun's direction: east, north, up.
    const double sunEast = std::sin(SUN_AZIMUTH) * std::cos(SUN_ALTITUDE);
    const double sunNorth = std::cos(SUN_AZIMUTH) * std::cos(SUN_ALTITUDE);
    const double sunUp = std::sin(SUN_ALTITUDE);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double centre = elevationKm[static_cast<std::size_t>(r) * columns + c];
            if (std::isnan(centre))
                continue;
            // The neighbour dr rows south and dc columns east.
            auto z = [&](int dr, int dc) {
                // A neighbour off the grid or without a value takes the centre's elevation, so
                // gaps do not spread into the cells beside them.
                const int rr = r + dr, cc = c + dc;
                if (rr < 0 || rr >= rows || cc < 0 || cc >= columns)
                    return centre;
                const double v = elevationKm[static_cast<std::size_t>(rr) * columns + cc];
                return std::isnan(v) ? centre : v;
            };
            // Weights 1, 2, 1 sum to 4 over a distance of two cells, hence 8. Ground rising 0.1 km
            // eastward per 1 km cell gives (0.4 + 0.4) / 8 = 0.1.
            const double east =
                ((z(-1, 1) + 2 * z(0, 1) + z(1, 1)) - (z(-1, -1) + 2 * z(0, -1) + z(1, -1))) /
                (8 * cellKm);
            const double north =
                ((z(-1, -1) + 2 * z(-1, 0) + z(-1, 1)) - (z(1, -1) + 2 * z(1, 0) + z(1, 1))) /
                (8 * cellKm);
            // The surface's normal is (-east, -north, 1), not normalised.
            const double lit = (-east * sunEast - north * sunNorth + sunUp) /
                               std::sqrt(1.0 + east * east + north * north);
            // Slopes facing away from the sun would be negative and become 0; flat ground gives
            // sunUp, about 0.71.
            shade[static_cast<std::size_t>(r) * columns + c] = std::max(0.0, lit);
        }
    }
    return shade;
}

}  // namespace korvel
