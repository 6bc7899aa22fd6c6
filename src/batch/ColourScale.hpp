// A perceptually uniform colour scale for maps: viridis (van der Walt, Smith
// and Firing, 2015), dark blue-violet through green to yellow, whose
// lightness rises evenly and which reads the same to most colour-blind eyes
// and in grey.
#pragma once

#include <array>
#include <span>
#include <string>

namespace korvel {

// An sRGB colour, each component 0..1.
struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// One sample of the scale at position t (0..1).
struct ColourStop {
    double t;
    Rgb colour;
};

// Samples of the published 256-entry viridis table at entries 0, 16, ..., 240
// and 255; the scale between them is linear in sRGB.
extern const std::array<ColourStop, 17> VIRIDIS_STOPS;

// The colour at t, clamped to 0..1; a t that is not a number gives the colour at 0.
Rgb viridis(double t);

// The values a scale spans: lo < hi, both finite.
struct ColourRange {
    double lo = 0.0;
    double hi = 1.0;
};

// The range of the finite values among `values` (the others are left out).
// A range narrower than the resolution of its values (1e-6, or 1e-9 of their
// magnitude) is widened to 0.5 either side of its middle, or 1e-6 of the
// middle's magnitude where that is more, so that the scale has a span and
// its ticks a step; with no finite value the range is -0.5..0.5.
ColourRange colourRange(std::span<const double> values);

// Where `value` lies in `range`: 0 at lo, 1 at hi (any finite range, also
// one wider than the largest double).
double scalePosition(const ColourRange& range, double value);

// "#rrggbb", each component rounded to 0..255.
std::string hexColour(const Rgb& colour);

}  // namespace korvel
