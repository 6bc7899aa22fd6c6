// The computation of one station's terrain correction from its gathered
// points: replicate removal, triangulation and the prism summation.
#pragma once

#include "common/ConsoleSink.hpp"
#include "common/PointSet.hpp"
#include "common/Settings.hpp"
#include "common/StationHeader.hpp"
#include "common/Triangulation.hpp"
#include "gravity/PrismKernel.hpp"
#include "run/RunOptions.hpp"
#include "run/StationResult.hpp"
#include "surface/Triangulator.hpp"

namespace korvel {

// Working tables of one station, allocated once and reused.
struct StationWorkspace {
    // Configured once for a run's options (the program's by default).
    explicit StationWorkspace(const RunOptions& options = RunOptions{})
        : triangulator(options.circleSearch), prismOptions(options.prismOptions) {}

    Triangulator triangulator;  // searching as the options say
    Triangulation triangulation;
    PrismBatch prisms;  // room for the station's prisms
    PrismOptions prismOptions;
};

// Sorts the points and removes replicates, triangulates them and sums the
// prism attractions, writing the console records of each step. The point
// set is reordered and shortened in place.
StationResult computeStation(const StationHeader& station, PointSet& points,
                             const Settings& settings, StationWorkspace& workspace,
                             ConsoleSink& console);

}  // namespace korvel
