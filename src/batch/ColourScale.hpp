// A perceptually uniform colour scale for maps: viridis (van der Walt, Smith
// and Firing, 2015), dark blue-violet through green to yellow, whose
// lightness rises evenly and which reads the same to most colour-blind eyes
// and in grey.
#pragma once

#include <array>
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

// "#rrggbb", each component rounded to 0..255.
std::string hexColour(const Rgb& colour);

}  // namespace korvel
