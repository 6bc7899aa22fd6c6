// The command line of korvel-batch's runs from a station table and a DEM.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel::demrun {

// Share of a station's circle without data above which its correction is
// reported as partial, percent.
inline constexpr double DEFAULT_PARTIAL_PERCENT = 1.0;
// Difference between a station's surveyed elevation and the DEM's at its
// place beyond which the station is named in a warning, metres: the surface
// stands on the station, and such a step around it changes the correction by
// up to mGal (on the 3 arc-second Trinidad DEM a station 23 m above the DEM's
// surface sees 4.14 mGal where one on it sees 1.30).
inline constexpr double DEFAULT_MISFIT_WARNING_M = 10.0;
// The radius of the stations without one of their own, km.
inline constexpr double DEFAULT_RADIUS_KM = 10.0;

struct DemRunOptions {
    std::string stationsPath;
    std::string demPath;
    double radiusKm = DEFAULT_RADIUS_KM;
    std::optional<int> unitCode;  // of the table's x and y; geographic for lon and lat
    int elevationUnitCode = 1;    // 1 metres, 2 feet: the table's and the DEM's
    std::optional<std::string> stationsCrs;
    double rockDensity = 2.67;   // g/cm3
    double waterDensity = 1.03;  // g/cm3
    double partialPercent = DEFAULT_PARTIAL_PERCENT;
    double misfitWarningM = DEFAULT_MISFIT_WARNING_M;
    std::string csvFile = "results.csv";  // its bins beside it as bins.csv
    std::optional<std::string> mapFile;   // the SVG map of the stations over the DEM's relief
    bool mapLabels = true;
    bool mapOutline = true;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct ParsedDemRunOptions {
    std::optional<DemRunOptions> options;
    std::string error;
};

// Whether the arguments ask for a run from a station table and a DEM (they
// name --stations or --dem).
bool isDemRun(std::span<const std::string_view> args);

// Reads the arguments after the program name: --stations FILE --dem FILE
// [--radius KM] [--units U] [--elevation-units m|ft] [--stations-crs CRS]
// [--rock G/CM3] [--water G/CM3] [--partial-percent P] [--misfit-warning M]
// [--csv FILE] [--map FILE.svg] [--map-labels on|off] [--map-outline on|off]
// [--quiet] [--help] [--version]; "--opt=value" or "--opt value".
ParsedDemRunOptions parseDemRunOptions(std::span<const std::string_view> args);

// The text of --help for these runs.
std::string demRunUsage();

}  // namespace korvel::demrun
