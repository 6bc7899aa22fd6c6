#include "batch/ColourScale.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvel {

// Entries n of the published table (CC0), at t = n / 255.
const std::array<ColourStop, 17> VIRIDIS_STOPS = {{
    {0.0 / 255.0, {0.267004, 0.004874, 0.329415}},
    {16.0 / 255.0, {0.282327, 0.094955, 0.417331}},
    {32.0 / 255.0, {0.278826, 0.175490, 0.483397}},
    {48.0 / 255.0, {0.258965, 0.251537, 0.524736}},
    {64.0 / 255.0, {0.229739, 0.322361, 0.545706}},
    {80.0 / 255.0, {0.199430, 0.387607, 0.554642}},
    {96.0 / 255.0, {0.172719, 0.448791, 0.557885}},
    {112.0 / 255.0, {0.149039, 0.508051, 0.557250}},
    {128.0 / 255.0, {0.127568, 0.566949, 0.550556}},
    {144.0 / 255.0, {0.120638, 0.625828, 0.533488}},
    {160.0 / 255.0, {0.157851, 0.683765, 0.501686}},
    {176.0 / 255.0, {0.246070, 0.738910, 0.452024}},
    {192.0 / 255.0, {0.369214, 0.788888, 0.382914}},
    {208.0 / 255.0, {0.515992, 0.831158, 0.294279}},
    {224.0 / 255.0, {0.678489, 0.863742, 0.189503}},
    {240.0 / 255.0, {0.845561, 0.887322, 0.099702}},
    {255.0 / 255.0, {0.993248, 0.906157, 0.143936}},
}};

namespace {

// Half the span given to a range of equal values, in the values' unit.
constexpr double FLAT_HALF_RANGE = 0.5;
// Narrowest span a range keeps: absolute, and as a fraction of its magnitude.
constexpr double MIN_SPAN = 1e-6;
constexpr double MIN_RELATIVE_SPAN = 1e-9;
// Half span of a widened range as a fraction of its middle's magnitude.
constexpr double FLAT_RELATIVE_HALF_RANGE = 1e-6;

}  // namespace

ColourRange colourRange(std::span<const double> values) {
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    // Halves, so that neither the span nor the middle of two finite values overflows.
    const double halfSpan = hi / 2 - lo / 2;
    const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
    if (halfSpan > std::max(MIN_SPAN, MIN_RELATIVE_SPAN * magnitude) / 2)
        return {lo, hi};
    const double middle = lo / 2 + hi / 2;
    const double half = std::max(FLAT_HALF_RANGE, FLAT_RELATIVE_HALF_RANGE * std::fabs(middle));
    // Within the doubles: a middle near the largest one keeps it as an end.
    const double widenedLo = middle - half;
    const double widenedHi = middle + half;
    return {std::isfinite(widenedLo) ? widenedLo : middle,
            std::isfinite(widenedHi) ? widenedHi : middle};
}

double scalePosition(const ColourRange& range, double value) {
    return (value / 2 - range.lo / 2) / (range.hi / 2 - range.lo / 2);
}

Rgb viridis(double t) {
    // The negated test also catches a NaN, for which t <= 0.0 would be false and let it through to
    // the interpolation.
    if (!(t > 0.0))
        return VIRIDIS_STOPS.front().colour;
    if (t >= 1.0)
        return VIRIDIS_STOPS.back().colour;
    // The search stays inside the table because t is below 1 here and the last stop is at exactly
    // 1. For t = 0.1 it ends at k = 2, between 16/255 and 32/255, and u is about 0.59.
    std::size_t k = 1;
    while (VIRIDIS_STOPS[k].t < t)
        ++k;
    const ColourStop& a = VIRIDIS_STOPS[k - 1];
    const ColourStop& b = VIRIDIS_STOPS[k];
    const double u = (t - a.t) / (b.t - a.t);
    return {a.colour.r + u * (b.colour.r - a.colour.r), a.colour.g + u * (b.colour.g - a.colour.g),
            a.colour.b + u * (b.colour.b - a.colour.b)};
}

std::string hexColour(const Rgb& colour) {
    // A component that is not a number counts as 0.
    auto byte = [](double c) {
        return static_cast<int>(std::lround((c > 0.0 ? std::min(c, 1.0) : 0.0) * 255.0));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(colour.r), byte(colour.g),
                  byte(colour.b));
    return text;
}

}  // namespace korvel
