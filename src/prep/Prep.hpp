// korvel-prep's work: from a station table and a DEM to run directories, in
// named steps: read the table, open the DEM, place the stations, sample
// their grids, group them into tiles, and write the run (each tile's cells
// read window by window and ordered coarse to fine).
#pragma once

#include "prep/PrepOptions.hpp"
#include "prep/PrepReport.hpp"

namespace korvel::prep {

// Reads the table and the DEM, checks everything, and only then writes the
// run directory (or directories, with tiles). Warnings, --verbose notes and
// the long steps go to `reporter` as they happen; the outcome names the run
// directories written, or every fault found. Nothing is written to the run
// directory when a fault is found, and a fault while writing leaves it as it
// was.
PrepOutcome prepare(const PrepOptions& options, PrepReporter& reporter);

}  // namespace korvel::prep
