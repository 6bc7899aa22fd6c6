/*
 * Groups stations by recursive bisection: each step sorts the current members along the longer
 * side of their bounding box, cuts the list in proportion to the tiles each part must yield, and
 * recurses until one tile is left. Groups are appended depth first, the lower coordinate side
 * before the higher.
 */
#include "prep/Tiles.hpp"

#include <algorithm>

namespace korvel::prep {

namespace {

void split(const std::vector<GroundPoint>& stations, std::vector<int> members, int tiles,
           std::vector<std::vector<int>>& out) {
    if (tiles <= 1) {
        // Earlier cuts left the members in coordinate order, so the index order is restored here.
        std::sort(members.begin(), members.end());
        out.push_back(std::move(members));
        return;
    }
    // Needs at least one member, which holds while members are no fewer than tiles; the
    // proportional cut passes that on to both parts.
    double minE = stations[members[0]].eastKm;
    double maxE = minE;
    double minN = stations[members[0]].northKm;
    double maxN = minN;
    for (int i : members) {
        minE = std::min(minE, stations[i].eastKm);
        maxE = std::max(maxE, stations[i].eastKm);
        minN = std::min(minN, stations[i].northKm);
        maxN = std::max(maxN, stations[i].northKm);
    }
    const bool alongEast = maxE - minE >= maxN - minN;
    // A stable order with the index as tie-break keeps the split deterministic.
    std::sort(members.begin(), members.end(), [&](int a, int b) {
        const double ka = alongEast ? stations[a].eastKm : stations[a].northKm;
        const double kb = alongEast ? stations[b].eastKm : stations[b].northKm;
        return ka < kb || (ka == kb && a < b);
    });
    const int firstTiles = tiles / 2;
    // Multiplying first keeps the fraction: 10 stations in 3 tiles cut at 10 * 1 / 3 = 3, then the
    // other 7 in 2 tiles at 3, giving groups of 3, 3 and 4.
    const std::size_t cut = members.size() * firstTiles / tiles;
    std::vector<int> first(members.begin(), members.begin() + static_cast<long>(cut));
    std::vector<int> second(members.begin() + static_cast<long>(cut), members.end());
    split(stations, std::move(first), firstTiles, out);
    split(stations, std::move(second), tiles - firstTiles, out);
}

}  // namespace

std::vector<std::vector<int>> splitIntoTiles(const std::vector<GroundPoint>& stations, int tiles) {
    std::vector<std::vector<int>> out;
    std::vector<int> all(stations.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    split(stations, std::move(all), tiles, out);
    return out;
}

}  // namespace korvel::prep
