/*
 * Turns a position from 0 to 1 into a colour by linear interpolation between fixed samples, and a
 * colour into hexadecimal text.
 */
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
    // Clamping keeps each component to two digits; 0.5 gives 127.5, which rounds to 128 and prints
    // as 80.
    auto byte = [](double c) {
        return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(colour.r), byte(colour.g),
                  byte(colour.b));
    return text;
}

}  // namespace korvel
