// What a preparation of run directories reports: its warnings, notes and long
// steps as they happen (to a PrepReporter), and in the end the run directories
// written or the faults that stopped it. The program's console turns these
// into its lines; the preparation prints nothing itself.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvel::prep {

// Where a preparation reports as it goes, in the order things happen.
class PrepReporter {
  public:
    virtual ~PrepReporter() = default;
    // Something the run goes on without: one line's text, without line end.
    virtual void warning(const std::string& message) = 0;
    // A note of --verbose: one line's text, without line end.
    virtual void note(const std::string& message) = 0;
    // A long step: begun with its label, counted (done of total), ended.
    virtual void stepBegun(const std::string& label) = 0;
    virtual void stepCounted(long long done, long long total) = 0;
    virtual void stepEnded() = 0;
};

// A preparation that stopped: every fault found, one line's text each
// without line end, the one that stopped it last. Nothing was written to
// the run directory.
struct PrepFailure {
    std::vector<std::string> faults;
};

// One run directory written (a tile's, with tiles), as its name was given.
struct WrittenRunDirectory {
    std::string path;
    std::size_t stations = 0;
    std::size_t elevationPoints = 0;
};

// The run directories written, in tile order.
struct PreparedRun {
    std::vector<WrittenRunDirectory> directories;
};

using PrepOutcome = std::variant<PreparedRun, PrepFailure>;

// A failure of one fault.
inline PrepFailure failure(std::string fault) {
    return PrepFailure{{std::move(fault)}};
}

// "FILE:LINE: ", or "FILE: " without a line: where a fault lies.
inline std::string whereIn(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

}  // namespace korvel::prep
