// How a run computes: the program always runs with the defaults; the
// reference build used by tests and benchmarks runs the straightforward way,
// whose results the defaults must reproduce byte for byte.
#pragma once

namespace korvel {

struct RunOptions {
    // Parse the elevation file once per run and index it, instead of reading
    // it again for every station.
    bool readElevationsOnce = true;
    // Find the triangles to delete without testing every triangle.
    bool fastTriangulation = true;
    // Stations computed at the same time; 0 means one per core. Without the
    // read-once elevation data the stations are computed one at a time.
    int threads = 0;
    // A station's prisms are evaluated together on the vector instruction set.
    bool batchPrisms = true;

    static RunOptions straightforward() { return {false, false, 1, false}; }
};

}  // namespace korvel
