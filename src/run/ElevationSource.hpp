// Where a run's stations take the points of the irregularly spaced elevation
// file from: the file read again for every station (gatherElevations), or
// the file read once at the first station that needs it and indexed
// (ElevationCache). Both give the same points, console lines and stops.
#pragma once

#include <memory>

#include "common/ConsoleSink.hpp"
#include "common/PointSet.hpp"
#include "common/Settings.hpp"
#include "common/StationHeader.hpp"
#include "platform/FileSystem.hpp"
#include "projection/LambertConformalConic.hpp"
#include "projection/StationFrame.hpp"
#include "run/ElevationGathering.hpp"

namespace korvel {

class ElevationSource {
  public:
    virtual ~ElevationSource() = default;
    // True when preparing the next station reads the whole elevation file,
    // which may take seconds.
    virtual bool readsFileOnPrepare() const = 0;
    // Makes the source ready for the station; on the run's thread, before
    // the station is gathered, in station order.
    virtual void prepare(const StationHeader& station) = 0;
    // What gatherElevations does for the station. Safe on several threads
    // at once exactly when the source is one read once.
    virtual GatherStatus gather(const StationHeader& station, const StationFrame& frame,
                                PointSet& points, ConsoleSink& console) = 0;
};

// The source of a run: read once (the cache, on up to `threads` threads) or
// read for every station. `files`, `settings` and `cone` must outlive it.
std::unique_ptr<ElevationSource> makeElevationSource(bool readOnce, FileSystem& files,
                                                     const Settings& settings, bool noElevationFile,
                                                     const LambertConformalConic& cone,
                                                     int threads);

}  // namespace korvel
