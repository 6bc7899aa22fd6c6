// What the computation of one station yields, as its listing page shows it.
#pragma once

#include <cstdint>

#include "common/RadialHistogram.hpp"

namespace korvel {

struct StationResult {
    std::int32_t pointCount = 0;     // elevation points after replicate removal
    double terrainCorrection = 0.0;  // mGal
    RadialHistogram histogram;
};

}  // namespace korvel
