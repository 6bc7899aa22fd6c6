// The attraction of a station's terrain against radial distance.
#pragma once

#include <array>

namespace korvel {

// Number of one-kilometre bins: radii up to 50 km need bins 1-51.
inline constexpr int MAX_BINS = 51;

// Bin n (1-51) covers centroid distances from n - 1 to n km.
struct RadialHistogram {
    std::array<double, MAX_BINS + 1> binContribution{};  // mGal, element 0 unused
    std::array<double, MAX_BINS + 1> binTriangles{};     // triangles counted, as doubles

    void clear() {
        binContribution.fill(0.0);
        binTriangles.fill(0.0);
    }
};

}  // namespace korvel
