#include "StationComputation.hpp"

#include "ReplicateRemoval.hpp"
#include "TerrainCorrection.hpp"

namespace korvel {

StationResult computeStation(const StationHeader& station, PointSet& points,
                             const Settings& settings, StationWorkspace& workspace,
                             ConsoleSink& console) {
    StationResult result;
    // The station's own point (its surveyed elevation) survives replicate
    // removal.
    points.pointCount =
        sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE, console,
                                ElevationPoint{0.0, 0.0, station.elevationKm});
    console.freeLine(" ");
    workspace.triangulator.setSearch(workspace.literalTriangulation ? CircleSearch::EVERY_SLOT
                                                                    : CircleSearch::SWEEP);
    workspace.triangulator.triangulate(points, points.pointCount, workspace.triangulation, console);
    const TerrainParameters parameters{station.elevationKm, station.maxRadius, settings.rockDensity,
                                       settings.waterDensity, workspace.batchPrisms};
    sumTerrainCorrection(workspace.triangulation, parameters, result.histogram,
                         result.terrainCorrection, console);
    result.pointCount = points.pointCount;
    return result;
}

}  // namespace korvel
