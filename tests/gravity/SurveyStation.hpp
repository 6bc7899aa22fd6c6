// Stations of the synthetic 25 m DEM survey (the terrain, noise, rounding and
// file order of tools/make_survey): the station's points gathered, sorted
// and triangulated as the program does, and the prisms its summation
// evaluates. For the tests and benchmarks of the prism kernel.
#pragma once

#include <vector>

#include "common/Triangulation.hpp"

namespace korvel::test {

// A station of the survey, positions in metres.
struct SurveyStation {
    double xM, yM;   // position, metres
    double radiusM;  // radius of the terrain taken, metres
};

// A station's triangulated surface (km relative to the station, absolute
// elevations in km) and its elevation, km; the lattice has side x side records.
struct SurveyStationSurface {
    Triangulation surface;
    double stationKm = 0.0;
    double radiusKm = 0.0;
};
SurveyStationSurface surveyStationSurface(const SurveyStation& station, int side);

// The prisms of the triangles the summation takes (all land, all near field
// at these radii), in slot order: vertex k of prism p at x[3p + k], y[3p + k],
// with heights z[3p + k] relative to the station; and the centroid distance.
struct SurveyPrisms {
    std::vector<double> x, y, z, centroidDistance;
    std::size_t count = 0;
};
SurveyPrisms surveyPrisms(const SurveyStationSurface& station);

}  // namespace korvel::test
