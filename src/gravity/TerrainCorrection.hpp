// The terrain correction of one station: the vertical attraction of the
// terrain between the station level and the triangulated terrain surface,
// summed prism by prism, with water between sea level and a sea floor.
#pragma once

#include "common/ComputationEvents.hpp"
#include "common/RadialHistogram.hpp"
#include "common/Triangulation.hpp"
#include "gravity/PrismKernel.hpp"
#include "gravity/PrismOptions.hpp"
#include "gravity/TrianglePrisms.hpp"

namespace korvel {

// Centroid distance beyond which a small triangle is a vertical line element, km.
inline constexpr double FAR_FIELD_DISTANCE = 15.0;
// Largest plan area of a triangle taken as a line element in the far field, km^2.
inline constexpr double FAR_FIELD_AREA = 0.5;

// The station's values the summation needs.
struct TerrainParameters {
    double elevationKm = 0.0;   // station elevation, km (may be negative)
    double radiusKm = 0.0;      // radius of the terrain taken into account, km (0.5 to 50)
    double rockDensity = 0.0;   // rock density, g/cm3
    double waterDensity = 0.0;  // water density, g/cm3
};

// A station's terrain correction and its radial histogram.
struct TerrainCorrectionSum {
    double terrainCorrection = 0.0;  // mGal
    // Each used triangle's contribution and count in the bin of its centroid
    // distance (bin n: n - 1 to n km).
    RadialHistogram histogram;
};

// The terrain correction of the triangulated surface.
//
// Triangle slots 1..triangleCount are taken in order, and the contributions
// are added in that order whether or not the prisms are batched. A triangle is left out
// when it touches the enclosing triangle (first vertex number below 4), when
// its squared circumradius (km^2) is not less than `surface.extent` (km), or
// when its centroid lies at `radiusKm` or beyond. The prism bases lie at the
// station level, the station elevation or sea level for a station below sea
// level; where the terrain lies below sea level the water above it has the
// water density. Triangles farther than FAR_FIELD_DISTANCE with an area of at
// most FAR_FIELD_AREA are taken as vertical line elements.
//
// Events: the start of the terrain correction phase, progress at every
// PROGRESS_STEP-th slot and its end. Reports no error.
TerrainCorrectionSum sumTerrainCorrection(const Triangulation& surface,
                                          const TerrainParameters& parameters,
                                          ComputationEvents& events);
// The same with the prisms evaluated as `options` asks (the same bits
// whichever way) and the caller's batch as the room for them, which it keeps
// from one station to the next (its content is replaced).
TerrainCorrectionSum sumTerrainCorrection(const Triangulation& surface,
                                          const TerrainParameters& parameters,
                                          const PrismOptions& options, ComputationEvents& events,
                                          PrismBatch& batch);

}  // namespace korvel
