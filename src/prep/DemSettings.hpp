// The settings file of a run directory computed from its DEM (korvel-prep
// --dem-model): which station table and which raster, and the options of
// the run, so that korvel-batch RUN_DIR reproduces the run. Lines of
// "key = value" (LF or CR LF), "#" lines are comments:
//   model = dem_graded        the only model there is
//   stations = STATIONS.CSV   the station table, relative to the run directory
//   dem = /data/dem.tif       the raster (an absolute path as korvel-prep wrote it)
//   radius = 10               km, for stations without their own
//   units = m                 the table's x and y (m ft km mi yd), or geographic
//   elevation-units = m       m or ft
//   stations-crs = EPSG:32734 optional
//   rock = 2.67, water = 1.03 g/cm3
//   curvature = off           optional: the plane model (default: the curved Earth)
//   outer-radius = 166.735    optional: km, the far zone's reach, or none
//   far-dem = /data/far.tif   optional: the far zone's raster (an absolute path)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace korvel::prep {

// The settings file's name in a run directory.
inline constexpr const char* DEM_SETTINGS_FILE_NAME = "DEM.CFG";
// The station table's name in a run directory computed from its DEM.
inline constexpr const char* DEM_STATIONS_FILE_NAME = "STATIONS.CSV";
// The one model of the settings file.
inline constexpr const char* DEM_MODEL_NAME = "dem_graded";

struct DemSettings {
    std::string stations = DEM_STATIONS_FILE_NAME;
    std::string dem;
    double radiusKm = 10.0;
    int unitCode = 1;           // 1-6 as in the station file
    int elevationUnitCode = 1;  // 1 metres, 2 feet
    std::optional<std::string> stationsCrs;
    double rockDensity = 2.67;   // g/cm3
    double waterDensity = 1.03;  // g/cm3
    bool curvature = true;
    std::optional<double> outerRadiusKm;  // none: the run's default
    bool withoutFarZone = false;          // outer-radius = none
    std::optional<std::string> farDem;
};

// The file's text.
std::string formatDemSettings(const DemSettings& settings);

// The settings, or the line and the reason they cannot be read.
std::variant<DemSettings, std::string> parseDemSettings(std::string_view text);

}  // namespace korvel::prep
