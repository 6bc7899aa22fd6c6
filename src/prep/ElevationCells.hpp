// The cells of the elevation file of a run: the raster's cells with data
// within reach of the run's stations, each once, in coarse-to-fine order, read
// block by block; and each station's share of its circle without data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prep/DemRaster.hpp"
#include "prep/PositionMapping.hpp"
#include "prep/PrepReport.hpp"
#include "prep/PreparedStation.hpp"

namespace korvel::prep {

// One cell of the elevation file: its coarse-to-fine key, its position in
// the station units and its elevation.
struct ElevationCell {
    std::uint64_t key = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The cells of a run's stations (`members`, indices into `stations`) within
// reach of one of them, each once, in coarse-to-fine order, and each
// member's count of the cells without data within its radius added to
// `noData` (indexed as `stations`). Reads the raster block by block, only the
// blocks that a member's window touches and each once, so that memory holds
// one block and the cells chosen; each block read is counted to `reporter`.
// False, with the reader's message, when reading fails.
bool chooseCells(const std::vector<int>& members, const std::vector<PreparedStation>& stations,
                 int unitCode, const PositionMapping& mapping, DemRaster& dem,
                 std::vector<ElevationCell>& cells, std::vector<long long>& noData,
                 PrepReporter& reporter, std::string& message);

// The raster's cells within a station's radius, with data or not, by the
// distance chooseCells measures.
long long cellsInCircle(const PreparedStation& s, int unitCode, const PositionMapping& mapping,
                        const DemRaster& dem);

// A share as a percentage for a message: one decimal, and never 0.0 for a
// share that is not nothing.
std::string percentOf(long long part, long long whole);

}  // namespace korvel::prep
