// How a run computes: the program always runs with the defaults; the
// reference build used by tests and benchmarks runs the straightforward way,
// whose results the defaults must reproduce byte for byte. Switches of the
// algorithm only: every choice gives the same results.
#pragma once

#include "gravity/PrismOptions.hpp"
#include "surface/Triangulator.hpp"

namespace korvel {

struct RunOptions {
    // Parse the elevation file once per run and index it, instead of reading
    // it again for every station.
    bool readElevationsOnce = true;
    // Stations computed at the same time; 0 means one per core. Without the
    // read-once elevation data the stations are computed one at a time.
    int threads = 0;
    // How an insertion finds the triangles to delete: the sweep front's
    // circles, or every triangle (the reference method).
    CircleSearch circleSearch = CircleSearch::Sweep;
    // How a station's prisms are evaluated.
    PrismOptions prismOptions;

    static RunOptions straightforward() {
        RunOptions options;
        options.readElevationsOnce = false;
        options.threads = 1;
        options.circleSearch = CircleSearch::EverySlot;
        options.prismOptions.batchPrisms = false;
        return options;
    }
};

}  // namespace korvel
