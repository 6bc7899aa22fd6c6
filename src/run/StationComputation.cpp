/*
 * Takes one station's points through three steps in a fixed order, each using what the one before
 * left in the point set or the workspace.
 */
#include "run/StationComputation.hpp"

#include "gravity/TerrainCorrection.hpp"
#include "run/ComputationConsole.hpp"
#include "surface/ReplicateRemoval.hpp"

namespace korvel {

// The workspace is written to here, so calls running at the same time need one each.
StationResult computeStation(const StationHeader& station, PointSet& points,
                             const Settings& settings, StationWorkspace& workspace,
                             ConsoleSink& console) {
    StationResult result;
    ComputationConsole events(console);
    // The station's own point (its surveyed elevation) survives replicate
    // removal.
    points.pointCount =
        sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE, events,
                                ElevationPoint{0.0, 0.0, station.elevationKm});
    console.freeLine(" ");
    workspace.triangulator.triangulate(points, points.pointCount, workspace.triangulation, events);
    // Both station values are in kilometres and must already be set by deriveStation, which also
    // clamps the radius.
    const TerrainParameters parameters{station.elevationKm, station.radiusKm, settings.rockDensity,
                                       settings.waterDensity};
    const TerrainCorrectionSum sum = sumTerrainCorrection(
        workspace.triangulation, parameters, workspace.prismOptions, events, workspace.prisms);
    result.terrainCorrection = sum.terrainCorrection;
    result.histogram = sum.histogram;
    // Counts the points left after replicate removal, not those gathered.
    result.pointCount = points.pointCount;
    return result;
}

}  // namespace korvel
