// korvel-batch's runs from a station table and a DEM raster: every station's
// terrain taken from the raster's own cells, graded by distance (see
// terrain/RasterTerrain.hpp), on every core; results.csv and bins.csv as a
// run directory's, with the model's own columns.
#pragma once

#include <span>
#include <string_view>

#include "batch/BatchProgram.hpp"

namespace korvel::demrun {

// Runs the program for the arguments after its name (a DEM run: isDemRun);
// returns the exit status.
int runDemProgram(std::span<const std::string_view> args, BatchMachine& machine);

}  // namespace korvel::demrun
