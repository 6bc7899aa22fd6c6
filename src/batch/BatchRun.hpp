// One run directory computed without the menu: the settings of its
// DEFAULT.CFG, the station file and elevation file it names, and the summary
// listing written to the disk file it names, exactly as korvel's X writes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/StationRecord.hpp"
#include "platform/Clock.hpp"
#include "platform/FileSystem.hpp"

namespace korvel {

// Where a batch reports; called from the thread of each run, so an
// implementation serves several runs at the same time.
class BatchReporter {
  public:
    virtual ~BatchReporter() = default;
    // One error line, without line end: "RUN_DIR: FILE: what went wrong".
    virtual void error(std::string_view message) = 0;
    // A station's page was written (computed or not).
    virtual void stationDone() = 0;
};

struct RunReport {
    std::string runDir;
    // Every station whose page was written, and last the station that
    // stopped the run, if one did.
    std::vector<StationRecord> stations;
    // The station file and the summary file were opened and the run began.
    bool started = false;
    // The run went through the whole station file and the listing was
    // written and closed.
    bool finished = false;
    // Finished, and every station was computed.
    bool complete = false;
    // The number of the station whose records the station file cut short
    // (not computed, no page), or 0.
    std::int32_t unfinishedStation = 0;
};

// Runs the directory `runDir` (a path as given on the command line) with
// `threads` worker threads (0: every core). Its files are reached through
// `files`, with names taken inside runDir. The listing is written as a
// replacement of the summary file (see ReplacementFile), put in place when
// the run ends: a kill leaves the earlier file; a failed write leaves the
// header and the whole pages before it. A summary destination that is a
// device such as LPT1 is an error. Problems go to `reporter` as they happen.
RunReport runDirectory(const std::string& runDir, int threads, FileSystem& files, Clock& clock,
                       BatchReporter& reporter);

}  // namespace korvel
