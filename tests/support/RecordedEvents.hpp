// The computation events of a test, kept as short texts in order:
// "sorting", "checking", "removed R kept K", "start triangulation",
// "triangulation P of N", "end triangulation", and the same with "terrain"
// for the terrain correction.
#pragma once

#include <string>
#include <vector>

#include "common/ComputationEvents.hpp"

namespace korvel::test {

class RecordedEvents : public ComputationEvents {
  public:
    void sortingPoints() override { log.push_back("sorting"); }
    void checkingReplicates() override { log.push_back("checking"); }
    void replicatesRemoved(std::int32_t removed, std::int32_t kept) override {
        log.push_back("removed " + std::to_string(removed) + " kept " + std::to_string(kept));
    }
    void phaseStarted(ComputationPhase phase) override { log.push_back("start " + name(phase)); }
    void progress(ComputationPhase phase, std::int32_t done, std::int32_t total) override {
        log.push_back(name(phase) + " " + std::to_string(done) + " of " + std::to_string(total));
    }
    void phaseEnded(ComputationPhase phase) override { log.push_back("end " + name(phase)); }

    static std::string name(ComputationPhase phase) {
        return phase == ComputationPhase::Triangulation ? "triangulation" : "terrain";
    }

    std::vector<std::string> log;
};

}  // namespace korvel::test
