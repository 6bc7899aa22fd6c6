/*
 * Turns the argument list into a PrepOptions, a request for help or the version, or a usage fault,
 * and holds the help text. parseArguments walks the list once, checking each value as it is taken,
 * and returns at the first fault. Rules that involve several options wait until the walk is over,
 * so the options may come in any order. Whether the files exist or suit each other is not looked
 * at here.
 */
#include "prep/PrepOptions.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/Units.hpp"
#include "prep/StationTable.hpp"

namespace korvel::prep {

namespace {

// Names are matched exactly, so "M" or "feet" gives no code, and parseArguments turns that into a
// usage fault.
std::optional<int> unitCodeOf(const std::string& name) {
    if (name == "m")
        return UNIT_METERS;
    if (name == "ft")
        return UNIT_FEET;
    if (name == "geographic")
        return UNIT_GEOGRAPHIC;
    if (name == "km")
        return UNIT_KILOMETERS;
    if (name == "mi")
        return UNIT_MILES;
    if (name == "yd")
        return UNIT_YARDS;
    return std::nullopt;
}

}  // namespace

// The defaults are written out by hand in this text (radius 10, grid 2, rock 2.67 and so on), so a
// changed default has to be changed here as well.
std::string helpText() {
    return "usage: korvel-prep --stations STATIONS.csv --dem DEM --out RUN_DIR [options]\n"
           "\n"
           "Writes a korvel run directory (station file, elevation file, DEFAULT.CFG) from a\n"
           "table of stations and a DEM raster; then `cd RUN_DIR && korvel` runs it.\n"
           "\n"
           "  --stations FILE       CSV with a header row, or any vector layer GDAL reads\n"
           "                        (GeoPackage, shapefile, GeoJSON): id, lon and lat\n"
           "                        (degrees, east positive) or x and y or point geometry,\n"
           "                        elevation (empty: taken from the DEM), optionally\n"
           "                        radius (km); other columns are passed through\n"
           "  --dem FILE            any raster GDAL reads, in any CRS it knows\n"
           "  --out DIR             the run directory to write: built beside it and put in\n"
           "                        place whole, replacing an earlier run directory (one\n"
           "                        holding only korvel-prep's and korvel's files)\n"
           "  --radius KM           radius of stations without one in the table (default 10)\n"
           "  --grid 0|1|2          grid written with every station (default 2): none,\n"
           "                        12 x 12 at 0.5 km, or with a 16 x 16 inner grid at 0.125 km\n"
           "  --on-bad-grid WHAT    a station whose grid reaches beyond the DEM or onto\n"
           "                        cells without data: stop (default; every such station\n"
           "                        named, nothing written), skip (left out, with a\n"
           "                        warning) or no-grid (written without its grid)\n"
           "  --units U             unit of x and y: m, ft, km, mi, yd (default m);\n"
           "                        geographic for lon and lat (the default for those)\n"
           "  --elevation-units U   m or ft: the unit of the DEM's values and of the table's\n"
           "                        elevations (default m)\n"
           "  --stations-crs CRS    the CRS of the table's positions (EPSG:32733, a PROJ\n"
           "                        string, WKT); default the layer's own, else WGS 84 for\n"
           "                        lon and lat, the DEM's CRS for x and y; x and y are\n"
           "                        longitude and latitude when the CRS is geographic\n"
           "  --rock G/CM3          rock density (default 2.67)\n"
           "  --water G/CM3         water density (default 1.03)\n"
           "  --dem-model           also DEM.CFG and STATIONS.CSV, with which korvel-batch\n"
           "                        RUN_DIR computes the stations from the DEM itself\n"
           "  --curvature on|off    with --dem-model: the DEM run on the curved Earth (on,\n"
           "                        the default) or on the plane\n"
           "  --outer-radius KM     with --dem-model: the DEM run's far zone to KM, or none\n"
           "  --far-dem FILE        with --dem-model: the far zone's raster\n"
           "  --tiles N             split the survey into N run directories of nearby\n"
           "                        stations, RUN_DIR/tile-01 ...\n"
           "  --quiet               nothing on standard output: only the warnings and the\n"
           "                        faults, on standard error\n"
           "  --verbose             also a note for each station whose elevation the DEM\n"
           "                        gave\n"
           "  --help                this text\n"
           "  --version             the program's version\n";
}

// When an option is repeated, the last value stands, since each one simply overwrites its setting.
ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
    PrepOptions o;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Seen only where an option is expected: in "--stations --help" the second word is taken
        // as the file name. A fault earlier in the list is returned before a later --help is
        // reached.
        if (a == "--help" || a == "-h")
            return HelpRequest{};
        if (a == "--version")
            return VersionRequest{};
        // True for a text that does not start with two dashes, so "-x" and a bare file name both
        // end here; -h has been dealt with above.
        if (a.rfind("--", 0) != 0)
            return UsageError{"unexpected argument '" + a + "'"};
        if (a == "--dem-model" || a == "--quiet" || a == "--verbose") {
            (a == "--dem-model" ? o.demModel : a == "--quiet" ? o.quiet : o.verbose) = true;
            // A switch takes no value, so the next argument is read as an option again.
            continue;
        }
        // A name listed here also needs a branch in the chain below; without one its value would
        // be consumed and dropped without a message.
        static const char* const VALUED[] = {"--stations",        "--dem",          "--out",
                                             "--radius",          "--grid",         "--units",
                                             "--elevation-units", "--stations-crs", "--rock",
                                             "--water",           "--tiles",        "--on-bad-grid",
                                             "--curvature",       "--outer-radius", "--far-dem"};
        // Checked before the value is asked for, so a misspelt last option is called unknown
        // rather than short of a value. The whole argument is compared: "--tiles=3" is unknown,
        // "--tiles" "3" is the accepted form.
        if (std::find(std::begin(VALUED), std::end(VALUED), a) == std::end(VALUED))
            return UsageError{"unknown option '" + a + "'"};
        if (i + 1 >= arguments.size())
            return UsageError{a + " needs a value"};
        // Steps over the value, so the loop does not take it for an option; the value may itself
        // begin with dashes.
        const std::string& v = arguments[++i];
        // Writes to `out` only on success. The test is put as "not greater than zero" so that a
        // NaN, which compares false with everything, is refused along with zero and negative
        // numbers.
        auto positive = [&](double& out) -> bool {
            const auto n = parseCellNumber(v);
            if (!n || !(*n > 0.0))
                return false;
            out = *n;
            return true;
        };
        if (a == "--stations") {
            o.stationsPath = v;
        } else if (a == "--dem") {
            o.demPath = v;
        } else if (a == "--out") {
            o.outDir = v;
        } else if (a == "--radius") {
            if (!positive(o.radiusKm))
                return UsageError{"--radius needs a positive number of km, not '" + v + "'"};
        } else if (a == "--grid") {
            if (v != "0" && v != "1" && v != "2")
                return UsageError{"--grid takes 0, 1 or 2, not '" + v + "'"};
            // The check above leaves a single digit, so the difference of the characters is the
            // number: '2' - '0' is 2.
            o.gridType = v[0] - '0';
        } else if (a == "--on-bad-grid") {
            if (v == "stop")
                o.onBadGrid = BadGrid::Stop;
            else if (v == "skip")
                o.onBadGrid = BadGrid::Skip;
            else if (v == "no-grid")
                o.onBadGrid = BadGrid::NoGrid;
            else
                return UsageError{"--on-bad-grid takes stop, skip or no-grid, not '" + v + "'"};
        } else if (a == "--units") {
            // An empty result leads straight to the fault, so in returned options an empty
            // unitCode means that --units was not given, and readTable then picks the unit from
            // the columns.
            o.unitCode = unitCodeOf(v);
            if (!o.unitCode)
                return UsageError{"--units takes m, ft, km, mi, yd or geographic, not '" + v + "'"};
        } else if (a == "--elevation-units") {
            if (v != "m" && v != "ft")
                return UsageError{"--elevation-units takes m or ft, not '" + v + "'"};
            o.elevationUnitCode = v == "m" ? 1 : 2;
        } else if (a == "--stations-crs") {
            o.stationsCrs = v;
        } else if (a == "--rock" || a == "--water") {
            // Read into a local first, because the two options share this check and differ only in
            // the setting that receives the number.
            double d = 0.0;
            if (!positive(d))
                return UsageError{a + " needs a positive density in g/cm3, not '" + v + "'"};
            (a == "--rock" ? o.rockDensity : o.waterDensity) = d;
        } else if (a == "--curvature") {
            if (v != "on" && v != "off")
                return UsageError{"--curvature takes on or off, not '" + v + "'"};
            o.curvature = v == "on";
        } else if (a == "--outer-radius") {
            // Each form clears the other, so the last one given holds: "50" followed by "none"
            // leaves no radius and withoutFarZone set, and the reverse order leaves 50 km.
            if (v == "none") {
                o.withoutFarZone = true;
                o.outerRadiusKm.reset();
            } else {
                double km = 0.0;
                if (!positive(km))
                    return UsageError{
                        "--outer-radius needs a positive number of km or none, not '" + v + "'"};
                o.outerRadiusKm = km;
                o.withoutFarZone = false;
            }
        } else if (a == "--far-dem") {
            o.farDemPath = v;
        } else if (a == "--tiles") {
            double n = 0.0;
            // Read as a double, then held to whole numbers: 2.5 differs from its floor 2 and is
            // refused. The limit is tested before the conversion to int, which therefore cannot
            // overflow.
            if (!positive(n) || n != std::floor(n) || n > 10000)
                return UsageError{"--tiles needs a whole number from 1 to 10000, not '" + v + "'"};
            o.tiles = static_cast<int>(n);
        }
    }
    if (o.quiet && o.verbose)
        return UsageError{"--quiet and --verbose exclude each other"};
    // Looks at the settings as they ended up and not at which options were typed, so --curvature
    // on, being the default, passes without --dem-model.
    if (!o.demModel && (!o.curvature || o.outerRadiusKm || o.withoutFarZone || o.farDemPath))
        return UsageError{"--curvature, --outer-radius and --far-dem are settings of --dem-model"};
    // The paths start out empty, and one still empty here counts as not given.
    if (o.stationsPath.empty() || o.demPath.empty() || o.outDir.empty())
        return UsageError{"--stations, --dem and --out are required"};
    return o;
}

}  // namespace korvel::prep
