// The map of a batch: the stations at their plane positions, coloured by
// terrain correction on the viridis scale, with a labelled colour bar, a
// scale bar, the stations with a grid error marked apart, their labels and a
// title. Plain SVG 1.1, north up, equal scales east and north. Geographic
// stations are projected into one plane about the survey's centre (true to
// north and to scale there) under a graticule in degrees; stations given in
// plane coordinates are drawn in their own plane. The two lie in different
// planes: when a survey has both, each has a panel of its own. A shaded
// relief, where the run has one, lies behind the stations.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/MapPlane.hpp"

namespace korvel {

struct MapStation {
    // Plane position of a station given in plane coordinates, km, in the
    // station file's own plane (unused for geographic stations).
    double eastKm = 0.0;
    double northKm = 0.0;
    bool geographic = false;
    // mGal; nothing for a station with a grid error (not computed). A
    // correction that is no finite number is drawn as not computed, and a
    // station whose position is not finite is left out.
    std::optional<double> correction;
    std::string label;  // shown when the pointer rests on the station
    // Where a geographic station lies.
    GeoPoint place;
    std::string shortLabel;  // written beside the station
};

struct MapOptions {
    bool labels = true;   // the short labels beside the stations
    bool outline = true;  // a dark outline around each station's disc
    // The plane of the geographic stations, made about the survey's centre.
    MapPlaneMaker planeMaker;
    const MapRelief* relief = nullptr;  // none: no relief
};

// The SVG text, or (with no text) why the map cannot be drawn.
struct MapDrawing {
    std::string svg;
    std::string error;
};

MapDrawing surveyMap(std::span<const MapStation> stations, std::string_view title,
                     const MapOptions& options);

// The middle of the smallest box of longitudes and latitudes holding the
// points: its longitudes the shortest arc holding them all (across 180
// degrees where that is shorter), in -180..180.
GeoPoint surveyCentre(std::span<const GeoPoint> points);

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
