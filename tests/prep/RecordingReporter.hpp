// A PrepReporter that keeps what a preparation reports, for the tests.
#pragma once

#include <string>
#include <vector>

#include "prep/PrepReport.hpp"

namespace korvel::test {

class RecordingReporter : public prep::PrepReporter {
  public:
    void warning(const std::string& message) override { warnings.push_back(message); }
    void note(const std::string& message) override { notes.push_back(message); }
    void stepBegun(const std::string& label) override { steps.push_back(label); }
    void stepCounted(long long, long long) override {}
    void stepEnded() override {}

    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    std::vector<std::string> steps;  // labels of the long steps begun
};

}  // namespace korvel::test
