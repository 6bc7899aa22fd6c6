// The map of a batch: the stations at their plane positions, coloured by
// terrain correction on the viridis scale, with a labelled colour bar, a
// scale bar, the stations with a grid error marked apart, and a title.
// Plain SVG 1.1, north up, equal scales east and north. Geographic stations
// (placed in the station frame) and stations given in plane coordinates lie
// in different planes: when a survey has both, each has a panel of its own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

struct MapStation {
    // Plane position of the station, km: in the station frame for geographic
    // stations, in the station file's own plane otherwise.
    double eastKm = 0.0;
    double northKm = 0.0;
    bool geographic = false;
    // mGal; nothing for a station with a grid error (not computed). A
    // correction that is no finite number is drawn as not computed, and a
    // station whose position is not finite is left out.
    std::optional<double> correction;
    std::string label;  // shown when the pointer rests on the station
};

std::string surveyMapSvg(std::span<const MapStation> stations, std::string_view title);

// Tick values for an axis from lo to hi (lo < hi, both finite, any span):
// multiples of a step of 1, 2 or 5 times a power of ten (10^-307 to 10^308),
// giving two to about `most` ticks; none for a range that is not as asked.
std::vector<double> niceTicks(double lo, double hi, int most);

// The longest length of 1, 2 or 5 times a power of ten that is at most
// `longest` (> 0); 10^308 for a longer or infinite one.
double niceLength(double longest);

// The map's text for the characters that XML reserves.
std::string xmlEscaped(std::string_view text);

}  // namespace korvel
