// The survey map by the positions of its stations: stations at known
// bearings and distances from a station (the survey's centre) land at those
// bearings and distances on the map, measured on its scale bar, at places
// from 60 S to 45 N, west and east of Greenwich and across 180 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "batch/SurveyMap.hpp"
#include "demrun/OsrMapPlane.hpp"

namespace korvel::demrun {
namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// The point `distanceKm` from (lat, lon) along the geodesic leaving at
// `azimuthDeg` (clockwise from north) on WGS 84: Vincenty's direct formula
// (Survey Review 23, 1975), iterated to 1e-14 rad, good to well below a
// millimetre at these distances.
GeoPoint geodesicDirect(GeoPoint from, double azimuthDeg, double distanceKm) {
    const double a = 6378137.0, f = 1 / 298.257223563, b = a * (1 - f);
    const double s = distanceKm * 1000.0, alpha1 = azimuthDeg * DEG;
    const double tanU1 = (1 - f) * std::tan(from.latDeg * DEG);
    const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
    const double sigma1 = std::atan2(tanU1, std::cos(alpha1));
    const double sinAlpha = cosU1 * std::sin(alpha1), cosSqAlpha = 1 - sinAlpha * sinAlpha;
    const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
    const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    double sigma = s / (b * A), previous = 0.0, cos2SigmaM = 0.0;
    do {
        cos2SigmaM = std::cos(2 * sigma1 + sigma);
        const double sinSigma = std::sin(sigma), cosSigma = std::cos(sigma);
        const double dSigma =
            B * sinSigma *
            (cos2SigmaM + B / 4 *
                              (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                               B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) *
                                   (-3 + 4 * cos2SigmaM * cos2SigmaM)));
        previous = sigma;
        sigma = s / (b * A) + dSigma;
    } while (std::fabs(sigma - previous) > 1e-14);
    const double sinSigma = std::sin(sigma), cosSigma = std::cos(sigma);
    const double x = sinU1 * sinSigma - cosU1 * cosSigma * std::cos(alpha1);
    const double lat2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * std::cos(alpha1),
                                   (1 - f) * std::sqrt(sinAlpha * sinAlpha + x * x));
    const double lambda = std::atan2(sinSigma * std::sin(alpha1),
                                     cosU1 * cosSigma - sinU1 * sinSigma * std::cos(alpha1));
    const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
    const double L =
        lambda - (1 - C) * f * sinAlpha *
                     (sigma + C * sinSigma *
                                  (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    double lon2 = from.lonDeg + L / DEG;
    lon2 -= 360.0 * std::floor((lon2 + 180.0) / 360.0);
    return {lon2, lat2 / DEG};
}

struct Drawn {
    std::map<std::string, std::pair<double, double>> at;  // label -> pixel
    double pixelsPerKm = 0.0;
};

// The stations' pixels, by the label of their hover text, and the scale of
// the scale bar (the first panel's): its length in pixels over its km.
Drawn readMap(const std::string& svg) {
    Drawn d;
    const std::regex circle(
        "<circle class=\"station\" cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\"[^>]*><title>([^:]+):");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle);
         it != std::sregex_iterator(); ++it)
        d.at[(*it)[3]] = {std::stod((*it)[1]), std::stod((*it)[2])};
    std::smatch bar, km;
    const std::regex barLine(
        "<g stroke=\"#222\" stroke-width=\"1.5\"><line x1=\"([-0-9.]+)\" y1=\"[-0-9.]+\" "
        "x2=\"([-0-9.]+)\"");
    const std::regex barText(">([0-9.e+]+) km</text>");
    if (std::regex_search(svg, bar, barLine) && std::regex_search(svg, km, barText))
        d.pixelsPerKm = (std::stod(bar[2]) - std::stod(bar[1])) / std::stod(km[1]);
    return d;
}

TEST(SurveyMapPosition, StationsAtTheirBearingsAndDistances) {
    const struct {
        const char* place;
        GeoPoint centre;
    } places[] = {
        {"60 S, 70 W (Tierra del Fuego's latitude)", {-70.0, -60.0}},
        {"8 S, 35 W (Olinda)", {-34.85, -8.01}},
        {"45 N, 75.6 W (the worked example)", {-75.6, 45.4}},
        {"45 N, 6.1 E", {6.13, 45.0}},
        {"16 S across 180", {179.98, -16.5}},
        {"60 N, 150 E", {150.0, 60.0}},
    };
    // Bearing (degrees from north) and distance (km) of each station from
    // the centre station; north, east, south and west at the same distance,
    // so that the survey's centre is the centre station.
    const struct {
        const char* label;
        double bearing, km;
    } around[] = {{"north", 0, 10},  {"east", 90, 10},      {"south", 180, 10},
                  {"west", 270, 10}, {"north-east", 45, 7}, {"south-west", 200, 4.5}};
    for (const auto& p : places) {
        std::vector<MapStation> stations;
        MapStation centre;
        centre.geographic = true;
        centre.place = p.centre;
        centre.correction = 1.0;
        centre.label = "centre";
        stations.push_back(centre);
        for (const auto& a : around) {
            MapStation s = centre;
            s.place = geodesicDirect(p.centre, a.bearing, a.km);
            s.label = a.label;
            s.correction = 2.0;
            stations.push_back(s);
        }
        MapOptions options;
        options.planeMaker = wgs84MapPlanes();
        const MapDrawing drawing = surveyMap(stations, "positions", options);
        ASSERT_TRUE(drawing.error.empty()) << p.place << ": " << drawing.error;
        const Drawn d = readMap(drawing.svg);
        ASSERT_GT(d.pixelsPerKm, 0.0) << p.place;
        ASSERT_EQ(d.at.size(), stations.size()) << p.place;
        const auto [x0, y0] = d.at.at("centre");
        for (const auto& a : around) {
            const auto [x, y] = d.at.at(a.label);
            const double eastKm = (x - x0) / d.pixelsPerKm, northKm = (y0 - y) / d.pixelsPerKm;
            // 5 m: the map's positions are written to 0.01 pixel (0.4 m here).
            EXPECT_NEAR(eastKm, a.km * std::sin(a.bearing * DEG), 0.005)
                << p.place << " " << a.label;
            EXPECT_NEAR(northKm, a.km * std::cos(a.bearing * DEG), 0.005)
                << p.place << " " << a.label;
        }
    }
}

// The projection's own promise about the centre: from it the plane gives
// every geodesic's length and azimuth, also for long ones.
TEST(SurveyMapPosition, ThePlaneIsTrueFromItsCentre) {
    const GeoPoint centre{179.9, -60.0};
    const MadePlane made = wgs84MapPlanes()(centre);
    ASSERT_TRUE(made.plane) << made.error;
    EXPECT_NE(made.plane->description().find("60.0000\u00b0 S, 179.9000\u00b0 E"),
              std::string::npos)
        << made.plane->description();
    for (const double bearing : {0.0, 37.0, 90.0, 181.0, 300.0}) {
        for (const double km : {1.0, 50.0, 400.0}) {
            const auto at = made.plane->toPlane(geodesicDirect(centre, bearing, km));
            ASSERT_TRUE(at);
            EXPECT_NEAR(std::hypot(at->eastKm, at->northKm), km, 1e-6) << bearing << " " << km;
            EXPECT_NEAR(std::atan2(at->eastKm, at->northKm) / DEG,
                        bearing > 180 ? bearing - 360 : bearing, 1e-6)
                << bearing << " " << km;
            const auto back = made.plane->toGeographic(*at);
            ASSERT_TRUE(back);
            const GeoPoint there = geodesicDirect(centre, bearing, km);
            EXPECT_NEAR(std::remainder(back->lonDeg - there.lonDeg, 360.0), 0.0, 1e-9);
            EXPECT_NEAR(back->latDeg, there.latDeg, 1e-9);
        }
    }
}

}  // namespace
}  // namespace korvel::demrun
