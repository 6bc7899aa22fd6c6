// The command line of korvel-batch's runs from a station table and a DEM.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/Settings.hpp"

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
    double radiusKm = DEFAULT_RADIUS_KM;  // the inner zone
    // The terrain on the curved Earth, relative to the spherical cap through
    // the station (off: the plane model, to 50 km).
    bool curvature = true;
    // The far zone from the inner zone's radius to this one, km (none: no far
    // zone; a run that computes the anomaly takes the zone O radius when it
    // is not given, unless withoutFarZone: --outer-radius none).
    std::optional<double> outerRadiusKm;
    bool withoutFarZone = false;
    // The raster of the far zone (none: the DEM itself).
    std::optional<std::string> farDemPath;
    std::optional<int> unitCode;  // of the table's x and y; geographic for lon and lat
    int elevationUnitCode = 1;    // 1 metres, 2 feet: the table's and the DEM's
    std::optional<std::string> stationsCrs;
    // g/cm3; by default korvel's built-in densities, as korvel-prep writes
    // them into a run directory's settings, so that its rerun gives the same bits
    double rockDensity = BUILT_IN_ROCK_DENSITY;
    double waterDensity = BUILT_IN_WATER_DENSITY;
    double partialPercent = DEFAULT_PARTIAL_PERCENT;
    double misfitWarningM = DEFAULT_MISFIT_WARNING_M;
    std::string csvFile = "results.csv";  // its bins beside it as bins.csv
    // The stations as point features in WGS 84 with every column of results.csv.
    std::optional<std::string> gpkgFile;
    std::optional<std::string> geojsonFile;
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

// The largest radius of a run, km: the zone O radius on the curved Earth,
// 50 km on the plane.
double largestRadiusKm(bool curvature);

// Why the options' radii cannot be run (a radius beyond the largest, an
// outer radius within the inner one, a far DEM without an outer radius).
std::optional<std::string> radiusError(const DemRunOptions& options);

// Whether the arguments ask for a run from a station table and a DEM (they
// name --stations or --dem).
bool isDemRun(std::span<const std::string_view> args);

// Reads the arguments after the program name: --stations FILE --dem FILE
// [--radius KM] [--outer-radius KM] [--far-dem FILE] [--curvature on|off] [--units U] [--elevation-units m|ft] [--stations-crs CRS]
// [--rock G/CM3] [--water G/CM3] [--partial-percent P] [--misfit-warning M]
// [--csv FILE] [--map FILE.svg] [--map-labels on|off] [--map-outline on|off]
// [--gpkg FILE] [--geojson FILE] [--quiet] [--help] [--version]; "--opt=value" or
// "--opt value".
ParsedDemRunOptions parseDemRunOptions(std::span<const std::string_view> args);

// The text of --help for these runs.
std::string demRunUsage();

}  // namespace korvel::demrun
