// The console lines of a station's computation: the surface and gravity
// computations' events written as the records the user sees while a station
// is computed (ConsoleSink.hpp: '+' overwrites the current line).
#pragma once

#include "common/ComputationEvents.hpp"
#include "common/ConsoleSink.hpp"

namespace korvel {

class ComputationConsole : public ComputationEvents {
  public:
    explicit ComputationConsole(ConsoleSink& console) : console_(console) {}

    // " --- SORTING THE INPUT DATA"
    void sortingPoints() override;
    // " --- CHECKING FOR REPLICATES"
    void checkingReplicates() override;
    // " --- REPLICATES REMOVED     : " I10 and " --- NUMBER OF POINTS KEPT  : " I10
    void replicatesRemoved(std::int32_t removed, std::int32_t kept) override;
    // A blinking "WORKING on ..." record: on a new line for the triangulation,
    // over the current line for the terrain correction.
    void phaseStarted(ComputationPhase phase) override;
    // A record over the current line: "+ Triangulating point " I4 " of " I4, or
    // "+ CALCULATING ATTRACTION OF PRISM " I4 " OF " I4, blank padded.
    void progress(ComputationPhase phase, std::int32_t done, std::int32_t total) override;
    // Blinking off, and the progress line blanked.
    void phaseEnded(ComputationPhase phase) override;

  private:
    ConsoleSink& console_;
};

}  // namespace korvel
