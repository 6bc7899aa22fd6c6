/*
 * Turns the words of the command line into a DemRunOptions or one error message. isDemRun decides
 * whether the words ask for a DEM run at all, and parseDemRunOptions then walks them once, handing
 * each value to a setter from a table keyed by option name. The setters write into one local
 * options object and check just their own value. Rules that join several options, the two required
 * files and the radii, wait until the walk is over, so the order of the options does not matter to
 * them.
 */
#include "demrun/DemRunOptions.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "batch/BatchOptions.hpp"
#include "run/StationReader.hpp"
#include "terrain/CurvedEarth.hpp"

namespace korvel::demrun {
namespace {

// A finite decimal number, the whole of the text.
std::optional<double> numberOf(std::string_view text) {
    // from_chars ignores the locale and takes neither leading blanks nor a plus sign. An empty
    // text and a number too large for a double, such as 1e999, come back as errors in ec.
    // Comparing ptr with the end refuses trailing text, so "10km" is no number. "inf" and "nan" do
    // parse, which is why isfinite is tested as well.
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The match is exact and case-sensitive: "km" gives 4, "KM" gives nothing. The caller turns
// nothing into its own message.
std::optional<int> unitCodeOf(std::string_view unit) {
    static const std::map<std::string_view, int> codes = {{"m", 1},  {"ft", 2}, {"geographic", 3},
                                                          {"km", 4}, {"mi", 5}, {"yd", 6}};
    const auto it = codes.find(unit);
    if (it == codes.end())
        return std::nullopt;
    return it->second;
}

// Formats a radius for the messages of radiusError. %g drops trailing zeros, so 50.0 reads "50",
// and its six significant digits fit well within the buffer.
std::string formatted(double km) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", km);
    return text;
}

}  // namespace

// Needs the finished options, because the limit follows from curvature and the outer radius is
// measured against the inner one. The first broken rule is the one reported; nothing is returned
// when the radii can be run. A radius equal to the limit passes.
std::optional<std::string> radiusError(const DemRunOptions& o) {
    const double most = largestRadiusKm(o.curvature);
    const std::string limit = o.curvature ? "at most 166.735 km (the zone O radius)"
                                          : "at most 50 km with --curvature off (the plane model)";
    if (o.radiusKm > most)
        return "--radius must be " + limit + ", not " + formatted(o.radiusKm);
    if (o.outerRadiusKm) {
        if (*o.outerRadiusKm > most)
            return "--outer-radius must be " + limit + ", not " + formatted(*o.outerRadiusKm);
        // The far zone is the ring between the two radii, so equal ones are refused too: 10 and 10
        // would leave no ring, 10 and 10.5 passes.
        if (!(*o.outerRadiusKm > o.radiusKm))
            return "--outer-radius must exceed --radius (" + formatted(o.radiusKm) + " km)";
    } else if (o.farDemPath) {
        // Reached when the outer radius is empty, whether it was not given or was set to none; a
        // far raster would then have no zone to fill.
        return "--far-dem needs --outer-radius (the far zone's reach)";
    }
    return std::nullopt;
}

// A radius of 60 km is therefore accepted with curvature on and refused with it off. radiusError
// and demRunUsage spell the same limits out as text, so a change of either constant has to be
// carried into those strings.
double largestRadiusKm(bool curvature) {
    return curvature ? terrain::ZONE_O_RADIUS_KM : MAX_RADIUS_KM;
}

// One of the two names is enough: with the other missing, parseDemRunOptions can say that both are
// needed. Names are compared whole or up to the equals sign, so "--demo" does not count as
// "--dem".
bool isDemRun(std::span<const std::string_view> args) {
    for (std::string_view a : args) {
        // The words after a bare "--" are not looked at, so a directory whose name looks like an
        // option does not start a DEM run.
        if (a == "--")
            return false;
        if (a == "--stations" || a == "--dem" || a.starts_with("--stations=") ||
            a.starts_with("--dem="))
            return true;
    }
    return false;
}

// Stops at the first error and then returns no options, only the message; on success the message
// is empty. A repeated option overwrites its earlier value, so the last one counts.
ParsedDemRunOptions parseDemRunOptions(std::span<const std::string_view> args) {
    DemRunOptions o;
    bool haveStations = false, haveDem = false;
    auto fail = [](std::string message) { return ParsedDemRunOptions{std::nullopt, message}; };
    // Each option with a value: how it takes the value, or the reason it cannot.
    using Setter = std::function<std::optional<std::string>(std::string_view)>;
    // Builds a setter for a number above zero. It keeps a reference to the target field, so it
    // must not outlive the options object, and it leaves the field untouched when it refuses the
    // value.
    auto positive = [](double& target, const char* what) {
        return [&target, what](std::string_view v) -> std::optional<std::string> {
            const auto n = numberOf(v);
            if (!n || !(*n > 0.0))
                return std::string(what) + " must be a positive number, not '" + std::string(v) +
                       "'";
            target = *n;
            return std::nullopt;
        };
    };
    // Built anew in each call, since the setters hold references to this call's locals. A setter
    // returns nothing when it took the value and the message when it did not.
    const std::map<std::string_view, Setter> valued = {
        {"--stations",
         [&](std::string_view v) -> std::optional<std::string> {
             o.stationsPath = v;
             haveStations = true;
             return std::nullopt;
         }},
        {"--dem",
         [&](std::string_view v) -> std::optional<std::string> {
             o.demPath = v;
             haveDem = true;
             return std::nullopt;
         }},
        {"--radius", positive(o.radiusKm, "--radius")},
        {"--outer-radius",
         [&](std::string_view v) -> std::optional<std::string> {
             // "none" is tested before the number, which would refuse it. The flag keeps a far
             // zone that was declined apart from one that was not mentioned: both leave the radius
             // empty, but only the latter may get a default later.
             if (v == "none") {
                 o.outerRadiusKm.reset();
                 o.withoutFarZone = true;
                 return std::nullopt;
             }
             const auto n = numberOf(v);
             if (!n || !(*n > 0.0))
                 return "--outer-radius must be a positive number, not '" + std::string(v) + "'";
             o.outerRadiusKm = *n;
             // Undoes an earlier none: "--outer-radius none --outer-radius 50" ends with 50 km and
             // the flag cleared.
             o.withoutFarZone = false;
             return std::nullopt;
         }},
        {"--far-dem",
         [&](std::string_view v) -> std::optional<std::string> {
             o.farDemPath = std::string(v);
             return std::nullopt;
         }},
        {"--curvature",
         [&](std::string_view v) -> std::optional<std::string> {
             if (v != "on" && v != "off")
                 return "--curvature must be on or off, not '" + std::string(v) + "'";
             o.curvature = v == "on";
             return std::nullopt;
         }},
        {"--rock", positive(o.rockDensity, "--rock")},
        {"--water",
         [&](std::string_view v) -> std::optional<std::string> {
             const auto n = numberOf(v);
             // Zero is allowed here, unlike for the rock density.
             if (!n || *n < 0.0)
                 return "--water must be a number of at least 0, not '" + std::string(v) + "'";
             o.waterDensity = *n;
             return std::nullopt;
         }},
        {"--partial-percent",
         [&](std::string_view v) -> std::optional<std::string> {
             const auto n = numberOf(v);
             // Both ends are allowed, so 0 and 100 pass.
             if (!n || *n < 0.0 || *n > 100.0)
                 return "--partial-percent must be a number from 0 to 100, not '" + std::string(v) +
                        "'";
             o.partialPercent = *n;
             return std::nullopt;
         }},
        {"--misfit-warning",
         [&](std::string_view v) -> std::optional<std::string> {
             const auto n = numberOf(v);
             if (!n || *n < 0.0)
                 return "--misfit-warning must be a number of metres of at least 0, not '" +
                        std::string(v) + "'";
             o.misfitWarningM = *n;
             return std::nullopt;
         }},
        {"--units",
         [&](std::string_view v) -> std::optional<std::string> {
             // A failed lookup empties the field, which does no harm because the parse ends there
             // and the options are not returned.
             o.unitCode = unitCodeOf(v);
             if (!o.unitCode)
                 return "--units must be m, ft, km, mi, yd or geographic, not '" + std::string(v) +
                        "'";
             return std::nullopt;
         }},
        {"--elevation-units",
         [&](std::string_view v) -> std::optional<std::string> {
             if (v != "m" && v != "ft")
                 return "--elevation-units must be m or ft, not '" + std::string(v) + "'";
             // The same codes as unitCodeOf gives for these two units.
             o.elevationUnitCode = v == "m" ? 1 : 2;
             return std::nullopt;
         }},
        {"--stations-crs",
         [&](std::string_view v) -> std::optional<std::string> {
             o.stationsCrs = std::string(v);
             return std::nullopt;
         }},
        {"--csv",
         [&](std::string_view v) -> std::optional<std::string> {
             // Tests the text alone, not the disk: "out/" is refused as a directory,
             // "out/results.csv" passes. The other output files follow the same rule.
             if (v.empty() || v.back() == '/')
                 return "--csv must name a file, not '" + std::string(v) + "'";
             o.csvFile = v;
             return std::nullopt;
         }},
        {"--gpkg",
         [&](std::string_view v) -> std::optional<std::string> {
             if (v.empty() || v.back() == '/')
                 return "--gpkg must name a file, not '" + std::string(v) + "'";
             o.gpkgFile = std::string(v);
             return std::nullopt;
         }},
        {"--geojson",
         [&](std::string_view v) -> std::optional<std::string> {
             if (v.empty() || v.back() == '/')
                 return "--geojson must name a file, not '" + std::string(v) + "'";
             o.geojsonFile = std::string(v);
             return std::nullopt;
         }},
        {"--map",
         [&](std::string_view v) -> std::optional<std::string> {
             if (v.empty() || v.back() == '/')
                 return "--map must name a file, not '" + std::string(v) + "'";
             o.mapFile = std::string(v);
             return std::nullopt;
         }},
        {"--map-labels",
         [&](std::string_view v) -> std::optional<std::string> {
             const auto on = onOrOff(v);
             if (!on)
                 return "--map-labels needs on or off, not '" + std::string(v) + "'";
             o.mapLabels = *on;
             return std::nullopt;
         }},
        {"--map-outline",
         [&](std::string_view v) -> std::optional<std::string> {
             const auto on = onOrOff(v);
             if (!on)
                 return "--map-outline needs on or off, not '" + std::string(v) + "'";
             o.mapOutline = *on;
             return std::nullopt;
         }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        // The options without a value are matched as whole words. "--quiet=1" falls through to the
        // table, is not found there and is refused as unknown.
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        // Does not end the walk, so a bad argument after --help is still reported as an error.
        if (a == "--help") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        std::string_view name = a;
        std::optional<std::string_view> value;
        // The first equals sign splits the word, so "--csv=a=b.csv" gives the value "a=b.csv". A
        // word without the leading dashes stays whole. An empty value after the sign still counts
        // as given, and the next word is not taken for it.
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        // Looked up before a value is sought, so an unknown last word is called unknown rather
        // than short of a value. Run directories end up here as well.
        const auto it = valued.find(name);
        if (it == valued.end())
            return fail("unknown option or argument '" + std::string(a) +
                        "' (a run from a DEM takes no run directories)");
        if (!value) {
            if (i + 1 >= args.size())
                return fail(std::string(name) + " needs a value");
            // Takes the next word whatever it looks like and steps past it. That lets "--radius
            // -5" reach the setter, which refuses it with a message about the number.
            value = args[++i];
        }
        if (auto error = it->second(*value))
            return fail(*error);
    }
    // Comes before the checks below, so --help or --version works without a table or a DEM.
    if (o.help || o.version)
        return {o, ""};
    if (!haveStations || !haveDem)
        return fail("a run from a DEM needs both --stations FILE and --dem FILE");
    // Has to follow the walk: in "--radius 100 --curvature off" the 100 km would pass under the
    // default curvature, but against the final setting it exceeds 50 and is refused.
    if (auto error = radiusError(o))
        return fail(*error);
    return {o, ""};
}

// The defaults and limits stand here as plain text, not taken from the constants in
// DemRunOptions.hpp, so a changed default or a new option in the table has to be entered here by
// hand.
std::string demRunUsage() {
    return "usage: korvel-batch --stations STATIONS.csv --dem DEM [--radius KM]\n"
           "                    [--outer-radius KM] [--far-dem FILE] [--curvature on|off] [--units "
           "U]\n"
           "                    [--elevation-units m|ft] [--stations-crs CRS] [--rock G/CM3]\n"
           "                    [--water G/CM3] [--partial-percent P] [--misfit-warning M]\n"
           "                    [--csv FILE] [--map FILE.svg] [--map-labels on|off]\n"
           "                    [--map-outline on|off] [--gpkg FILE] [--geojson FILE] [--quiet]\n"
           "Computes every station of the table from the DEM's own cells, graded by distance\n"
           "(no elevation file, no capacity). The table is korvel-prep's (a CSV file or any\n"
           "vector layer GDAL reads): id, lon and lat or x and y or point geometry, elevation\n"
           "(empty: the DEM's value), radius (km, optional); other columns passed through.\n"
           "  --radius KM           the inner zone's radius of stations without their own,\n"
           "                        0.5-166.735 (with --curvature off 0.5-50; default 10)\n"
           "  --outer-radius KM     a far zone from the inner zone's radius to KM, at most\n"
           "                        166.735 (default: 166.735 for a table with a gravity\n"
           "                        column, otherwise none; none: no far zone)\n"
           "  --far-dem FILE        the far zone's raster, coarser (default: the DEM)\n"
           "  --curvature on|off    on: the terrain on the curved Earth, relative to the\n"
           "                        spherical cap through the station (default); off: the\n"
           "                        plane model\n"
           "  --units U             the table's x and y: m, ft, km, mi, yd (default m)\n"
           "  --elevation-units U   the table's and the DEM's elevations: m or ft (default m)\n"
           "  --stations-crs CRS    the table's CRS (default: the layer's own, else WGS 84 for\n"
           "                        lon/lat, else the DEM's; x/y are lon/lat in a geographic one)\n"
           "  --rock, --water       densities, g/cm3 (default 2.67 and 1.03)\n"
           "  --partial-percent P   share of a circle without data above which a station is\n"
           "                        partial_dem (default 1)\n"
           "  --misfit-warning M    name a station whose surveyed elevation is more than M\n"
           "                        metres from the DEM's at its place (default 10)\n"
           "  --csv FILE            the results table (default results.csv), bins.csv and the\n"
           "                        listing SUMMARY.LST beside it; replaced together, without\n"
           "                        asking\n"
           "  --map FILE.svg        a map of the stations over the DEM's shaded relief\n"
           "  --map-labels on|off   the stations' labels on the map (default on)\n"
           "  --map-outline on|off  a dark outline around each station's disc (default on)\n"
           "  --gpkg FILE           the stations as points in WGS 84 (EPSG:4326) with every\n"
           "                        column of the results table, GeoPackage; written with\n"
           "                        the tables\n"
           "  --geojson FILE        the same as GeoJSON\n"
           "  --quiet               no summary line at the end\n"
           "On a terminal a progress line counts the stations in place.\n"
           "Exit status: 0 when every station was computed fully, 1 when one was not (or was\n"
           "partial) or a file could not be read or written, 2 on bad usage.\n";
}

}  // namespace korvel::demrun
