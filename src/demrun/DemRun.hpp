// korvel-batch's runs from a station table and a DEM raster: every station's
// terrain taken from the raster's own cells, graded by distance (see
// terrain/RasterTerrain.hpp), on every core; results.csv and bins.csv as a
// run directory's, with the model's own columns.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "batch/BatchProgram.hpp"
#include "demrun/DemRunOptions.hpp"

namespace korvel::demrun {

// Runs the program for the arguments after its name (a DEM run: isDemRun);
// returns the exit status.
int runDemProgram(std::span<const std::string_view> args, BatchMachine& machine);

// Runs the stations of one table against one DEM; returns the exit status.
int runDem(const DemRunOptions& options, BatchMachine& machine);

// Runs the run directories of the arguments (korvel-batch RUN_DIR...) that
// korvel-prep --dem-model wrote (DEM.CFG beside DEFAULT.CFG) from their DEM,
// each into its own results.csv, bins.csv and SUMMARY.LST; nothing when none
// of them is such a directory (the arguments are then the batch program's).
std::optional<int> runDemDirectories(std::span<const std::string_view> args, BatchMachine& machine);

}  // namespace korvel::demrun
