/*
 * Puts two ways of serving stations with elevation points behind one interface. One hands each
 * gather straight to gatherElevations and keeps nothing between stations. The other owns an
 * ElevationCache that prepare creates and extends and gather only reads, so prepare must have run
 * for a station before its gather.
 */
#include "run/ElevationSource.hpp"

#include "run/ElevationCache.hpp"

namespace korvel {

namespace {

// The file read from its beginning for every station.
class FileReadForEachStation : public ElevationSource {
  public:
    FileReadForEachStation(FileSystem& files, const Settings& settings, bool noElevationFile)
        : files_(files), settings_(settings), noElevationFile_(noElevationFile) {}

    bool readsFileOnPrepare() const override { return false; }
    void prepare(const StationHeader&) override {}
    GatherStatus gather(const StationHeader& station, const StationFrame& frame, PointSet& points,
                        ConsoleSink& console) override {
        return gatherElevations(station, frame, settings_.elevationFileName, noElevationFile_,
                                points, files_, console);
    }

  private:
    FileSystem& files_;
    const Settings& settings_;
    bool noElevationFile_;
};

// The file read once, at the first station, and indexed for each unit code
// as its first station comes.
class FileReadOnce : public ElevationSource {
  public:
    FileReadOnce(FileSystem& files, const Settings& settings, bool noElevationFile,
                 const LambertConformalConic& cone, int threads)
        : files_(files),
          settings_(settings),
          noElevationFile_(noElevationFile),
          cone_(cone),
          threads_(threads) {}

    // True until the first prepare; a failed open also leaves a cache behind, so loading is not
    // tried again.
    bool readsFileOnPrepare() const override { return !cache_; }
    void prepare(const StationHeader& station) override {
        if (!cache_) {
            cache_ = std::make_unique<ElevationCache>(ElevationCache::load(
                files_, settings_.elevationFileName, noElevationFile_, threads_));
        }
        // Without loaded records there is nothing to index, and gather goes by the cache's status.
        // Stations with unit codes 1, 1, 3 load the file once and build indexes at the first and
        // third; the second finds its unit prepared.
        if (cache_->status() == ElevationLoadStatus::Loaded)
            cache_->prepareUnit(station.unitCode, cone_, threads_);
    }
    GatherStatus gather(const StationHeader& station, const StationFrame& frame, PointSet& points,
                        ConsoleSink& console) override {
        // Needs the cache from prepare; threads may share it while no prepare is running.
        return cache_->gather(station, frame, points, console);
    }

  private:
    FileSystem& files_;
    const Settings& settings_;
    bool noElevationFile_;
    // Kept for the whole run, since the first geographic station may come late.
    const LambertConformalConic& cone_;
    int threads_;
    std::unique_ptr<ElevationCache> cache_;
};

}  // namespace

std::unique_ptr<ElevationSource> makeElevationSource(bool readOnce, FileSystem& files,
                                                     const Settings& settings, bool noElevationFile,
                                                     const LambertConformalConic& cone,
                                                     int threads) {
    if (readOnce)
        return std::make_unique<FileReadOnce>(files, settings, noElevationFile, cone, threads);
    // The cone and thread count serve only the cache; here the station's frame places the records.
    return std::make_unique<FileReadForEachStation>(files, settings, noElevationFile);
}

}  // namespace korvel
