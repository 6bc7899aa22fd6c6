// Splitting a survey into tiles of nearby stations.
#pragma once

#include <vector>

namespace korvel::prep {

// A station's position on the ground, km east and north of any fixed origin
// (only distances between stations matter).
struct GroundPoint {
    double eastKm = 0.0;
    double northKm = 0.0;
};

// Splits the stations into `tiles` groups (1 <= tiles <= number of stations)
// of nearby stations, by halving the set again and again across its longer
// side, each part getting its share of the tiles. Each group lists station
// indices in ascending order; group sizes differ by at most one tile's
// rounding.
std::vector<std::vector<int>> splitIntoTiles(const std::vector<GroundPoint>& stations, int tiles);

}  // namespace korvel::prep
