// The summary listing: the header of a run, one page per station and an
// error page for a station whose grid cannot be placed.
//
// Every line goes out exactly as composed, its first character included,
// and ends with CR LF; printer codes and form feeds travel inside lines.
// The functions here compose the bytes; the run driver writes them.
#pragma once

#include <string>

#include "common/ConsoleSink.hpp"
#include "common/RadialHistogram.hpp"
#include "common/RunContext.hpp"
#include "common/Settings.hpp"
#include "common/StationHeader.hpp"
#include "projection/GridPlacement.hpp"
#include "run/StationResult.hpp"

namespace korvel {

// The three printer strings: a blank followed by the low-order bytes of the
// ten codes of a set, whatever its count says (11 characters each).
struct PrinterStrings {
    std::string init;
    std::string compressOn;
    std::string compressOff;
};

PrinterStrings buildPrinterStrings(const Settings& settings);

// The summary header, once per run.
std::string composeSummaryHeader(const PrinterStrings& codes, const Settings& settings,
                                 const RunDate& date);

// A station's listing page with the given page number.
std::string composeStationPage(const PrinterStrings& codes, const StationHeader& station,
                               const StationResult& result, std::int32_t pageNumber,
                               const RunDate& date);

// The listing page for a station whose grid placement was refused
// (LocationError or Rotated; its console message: RunConsole).
std::string composeGridErrorPage(const PrinterStrings& codes, const StationHeader& station,
                                 GridPlacement placement, std::int32_t stationNumber,
                                 std::int32_t pageNumber);

// The number of triangles counted over the first binCount bins.
std::int32_t prismCount(const RadialHistogram& histogram, int binCount);
// 100 divided by the largest contribution of the first binCount bins, or 1
// when no bin contributes more than 0.
double histogramScale(const RadialHistogram& histogram, int binCount);
// The largest contribution of the first binCount bins, or 0 when none is
// above 0.
double largestContribution(const RadialHistogram& histogram, int binCount);
// The stars of a bin's bar, 0 to 100: trunc((contribution / largest) * 100)
// when largest > 0, so that the largest bin's bar is always full;
// trunc(contribution) otherwise.
int histogramStars(double contribution, double largest);

}  // namespace korvel
