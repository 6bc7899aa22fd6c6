// The command line of korvel-prep.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvel::prep {

// Radius a station is computed with when neither the table nor the command
// line gives one, km.
inline constexpr double DEFAULT_RADIUS_KM = 10.0;

// What becomes of a station whose grid reaches beyond the DEM or onto cells
// without data.
enum class BadGrid {
    Stop,    // every such station named, nothing written
    Skip,    // the station left out of the run directory, with a warning
    NoGrid,  // the station written without a grid (grid type 0), with a warning
};

struct PrepOptions {
    std::string stationsPath;
    std::string demPath;
    std::string outDir;
    double radiusKm = DEFAULT_RADIUS_KM;
    int gridType = 2;             // 0, 1 or 2
    std::optional<int> unitCode;  // --units: 1-6
    int elevationUnitCode = 1;    // --elevation-units: 1 m, 2 ft
    std::optional<std::string> stationsCrs;
    std::optional<double> rockDensity;   // g/cm3; none: korvel's built-in value
    std::optional<double> waterDensity;  // g/cm3
    int tiles = 1;
    BadGrid onBadGrid = BadGrid::Stop;
    // Also the settings and the station table with which korvel-batch
    // computes the run directory from the DEM itself (DEM.CFG, STATIONS.CSV).
    bool demModel = false;
    // With demModel, the DEM run's own settings: the plane model instead of
    // the curved Earth, the far zone's reach (none: no far zone) and raster.
    bool curvature = true;
    std::optional<double> outerRadiusKm;
    bool withoutFarZone = false;
    std::optional<std::string> farDemPath;
    // What the console gets: with quiet only the warnings and faults (on
    // standard error), with verbose also a note for every station whose
    // elevation the DEM gave.
    bool quiet = false;
    bool verbose = false;
};

// What the command line asks for: a run, the help text, or a usage fault.
struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
    std::string message;
};
using ParsedArguments = std::variant<PrepOptions, HelpRequest, VersionRequest, UsageError>;

ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The text of --help.
std::string helpText();

}  // namespace korvel::prep
