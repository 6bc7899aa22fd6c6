// What the surface and gravity computations tell while they work: the steps
// of replicate removal and the start, progress and end of the triangulation
// and of the terrain correction. They compose no text; the run turns the
// events into console lines (ComputationConsole).
#pragma once

#include <cstdint>

namespace korvel {

enum class ComputationPhase {
    Triangulation,      // progress counts vertices: vertex p of n + 3
    TerrainCorrection,  // progress counts triangle slots: slot i of triangleCount
};

// Every PROGRESS_STEP-th vertex or triangle slot is reported as progress.
inline constexpr int PROGRESS_STEP = 50;

class ComputationEvents {
  public:
    virtual ~ComputationEvents() = default;
    // Replicate removal: the points are about to be sorted.
    virtual void sortingPoints() = 0;
    // Replicate removal: the points are sorted; the search for replicates begins.
    virtual void checkingReplicates() = 0;
    // Replicates were found: how many points were removed and how many are kept.
    virtual void replicatesRemoved(std::int32_t removed, std::int32_t kept) = 0;
    virtual void phaseStarted(ComputationPhase phase) = 0;
    // Item `done` of `total` is reached (every PROGRESS_STEP-th).
    virtual void progress(ComputationPhase phase, std::int32_t done, std::int32_t total) = 0;
    virtual void phaseEnded(ComputationPhase phase) = 0;
};

// Events nobody listens to.
class NoComputationEvents : public ComputationEvents {
  public:
    void sortingPoints() override {}
    void checkingReplicates() override {}
    void replicatesRemoved(std::int32_t, std::int32_t) override {}
    void phaseStarted(ComputationPhase) override {}
    void progress(ComputationPhase, std::int32_t, std::int32_t) override {}
    void phaseEnded(ComputationPhase) override {}
};

}  // namespace korvel
