#include "batch/SurveyMap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "batch/ColourScale.hpp"

namespace korvel {
namespace {

// A plane of 100 km to the degree each way about the survey's centre,
// standing in for a projection where the drawing, not the projection, is
// tested.
class HundredKmPerDegree : public MapPlane {
  public:
    explicit HundredKmPerDegree(GeoPoint centre) : centre_(centre) {}
    std::optional<PlanePoint> toPlane(GeoPoint p) const override {
        return PlanePoint{(p.lonDeg - centre_.lonDeg) * 100.0, (p.latDeg - centre_.latDeg) * 100.0};
    }
    std::optional<GeoPoint> toGeographic(PlanePoint p) const override {
        return GeoPoint{centre_.lonDeg + p.eastKm / 100.0, centre_.latDeg + p.northKm / 100.0};
    }
    std::string description() const override { return "a hundred km to the degree"; }

  private:
    GeoPoint centre_;
};

// The map of the stations; a geographic station's east and north, km, are
// its place in the plane of 100 km to the degree.
std::string surveyMapSvg(std::vector<MapStation> stations, std::string_view title,
                         MapOptions options = {}) {
    for (MapStation& s : stations) {
        if (s.geographic)
            s.place = {s.eastKm / 100.0, s.northKm / 100.0};
    }
    options.planeMaker = [](GeoPoint centre) {
        return MadePlane{std::make_unique<HundredKmPerDegree>(centre), {}};
    };
    MapDrawing drawing = surveyMap(stations, title, options);
    EXPECT_TRUE(drawing.error.empty()) << drawing.error;
    return drawing.svg;
}

MapStation st(double eastKm, double northKm, bool geographic, std::optional<double> correction,
              std::string label) {
    MapStation s;
    s.eastKm = eastKm;
    s.northKm = northKm;
    s.geographic = geographic;
    s.correction = correction;
    s.label = std::move(label);
    return s;
}

// The search moves on by one character after a match, so overlapping matches would be counted too.
int occurrences(const std::string& text, std::string_view part) {
    int n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos;
         pos = text.find(part, pos + 1))
        ++n;
    return n;
}

TEST(SurveyMap, NiceTicksAndLengths) {
    // Ticks are multiples of a round step that lie inside the range: from 10 to 100 the step is
    // 20, so the first tick is 20 and not 10.
    EXPECT_EQ(niceTicks(0.19, 5.76, 8), (std::vector<double>{1, 2, 3, 4, 5}));
    // The values are compared exactly. Adding 0.1 again and again would fail here, since -0.3 +
    // 0.1 is not the same double as -0.2.
    EXPECT_EQ(niceTicks(-0.3, 0.3, 8), (std::vector<double>{-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}));
    EXPECT_EQ(niceTicks(10, 100, 5), (std::vector<double>{20, 40, 60, 80, 100}));
    // The length is the largest of 1, 2 or 5 times a power of ten that is not above the given one:
    // 3.4 gives 2, 7.9 gives 5, and 50 stays 50.
    const struct {
        double longest, length;
    } lengths[] = {{3.4, 2}, {7.9, 5}, {1.0, 1}, {0.26, 0.2}, {1.2e6, 1e6}, {50, 50}};
    for (const auto& c : lengths)
        EXPECT_DOUBLE_EQ(niceLength(c.longest), c.length) << c.longest;
}

TEST(SurveyMap, StationsColouredAndGridErrorsMarkedApart) {
    std::vector<MapStation> stations(3);
    stations[0] = st(0.0, 0.0, true, 1.0, "low <1>");
    stations[1] = st(2.0, 1.0, true, 5.0, "high & dry");
    stations[2] = st(1.0, 3.0, true, std::nullopt, "grid");
    const std::string svg = surveyMapSvg(stations, "Terrain corrections of run \"A\"");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(occurrences(svg, "<circle class=\"station\""), 2);
    // The lowest correction takes the first colour of the scale, the highest the last.
    EXPECT_NE(svg.find("fill=\"" + hexColour(viridis(0.0)) +
                       "\" stroke=\"#222\" stroke-width=\"0.8\"><title>low &lt;1&gt;"),
              std::string::npos);
    EXPECT_NE(svg.find("fill=\"" + hexColour(viridis(1.0)) +
                       "\" stroke=\"#222\" stroke-width=\"0.8\"><title>high &amp; dry"),
              std::string::npos);
    // One cross for the station and one in the legend.
    EXPECT_EQ(occurrences(svg, "<g class=\"grid-error\""), 2);
    EXPECT_NE(svg.find("Terrain corrections of run &quot;A&quot;"), std::string::npos);
    EXPECT_NE(svg.find("Terrain correction (mGal)"), std::string::npos);
    EXPECT_NE(svg.find(" km</text>"), std::string::npos);
    // One panel: the stations are all geographic.
    EXPECT_EQ(svg.find("stations in plane coordinates"), std::string::npos);
}

TEST(SurveyMap, GeographicAndPlaneStationsInPanelsOfTheirOwn) {
    std::vector<MapStation> stations(2);
    stations[0] = st(10.0, 20.0, true, 1.0, "geo");
    stations[1] = st(512345.0, 5027400.0, false, 2.0, "metres");
    const std::string svg = surveyMapSvg(stations, "two planes");
    EXPECT_NE(svg.find("a hundred km to the degree"), std::string::npos);
    EXPECT_NE(svg.find("stations in plane coordinates"), std::string::npos);
    // A scale bar for each panel.
    EXPECT_EQ(occurrences(svg, " km</text>"), 2);
}

TEST(SurveyMap, EqualCorrectionsAndNoStations) {
    std::vector<MapStation> stations(1);
    stations[0] = st(0.0, 0.0, false, 2.5, "alone");
    const std::string svg = surveyMapSvg(stations, "one");
    // The middle of the scale for a correction that spans no range.
    EXPECT_NE(svg.find("fill=\"" + hexColour(viridis(0.5)) +
                       "\" stroke=\"#222\" stroke-width=\"0.8\"><title>alone"),
              std::string::npos);
    const std::string empty = surveyMapSvg({}, "none");
    EXPECT_NE(empty.find("no station to show"), std::string::npos);
    EXPECT_EQ(empty.substr(empty.size() - 7), "</svg>\n");
}

// Ticks of ranges at the edges of the doubles: the span overflowed, the step
// was 0 or not finite, or the tick loop counted a double that adding 1 no
// longer moved (a range of 1e-12 about 1000 never ended).
TEST(SurveyMap, TicksOfAnyFiniteRange) {
    constexpr double MAX = std::numeric_limits<double>::max();
    EXPECT_EQ(niceTicks(-MAX, MAX, 8),
              (std::vector<double>{-1.5e308, -1e308, -5e307, 0, 5e307, 1e308, 1.5e308}));
    EXPECT_EQ(niceTicks(-MAX, MAX, 3), (std::vector<double>{-1e308, 0, 1e308}));
    EXPECT_EQ(niceTicks(1e300, 3e300, 8).size(), 5u);
    const std::vector<double> narrow = niceTicks(1000.0, 1000.0 + 1e-12, 8);
    EXPECT_LE(narrow.size(), 8u);
    for (double tick : narrow) {
        EXPECT_GE(tick, 1000.0 - 1e-12);
        EXPECT_LE(tick, 1000.0 + 2e-12);
    }
    EXPECT_LE(niceTicks(0.0, 5e-324, 8).size(), 8u);
    // Not a range as asked: no ticks.
    EXPECT_TRUE(niceTicks(5.0, 5.0, 8).empty());
    EXPECT_TRUE(niceTicks(5.0, 1.0, 8).empty());
    EXPECT_TRUE(niceTicks(std::nan(""), 1.0, 8).empty());
    EXPECT_TRUE(niceTicks(0.0, std::numeric_limits<double>::infinity(), 8).empty());
    EXPECT_DOUBLE_EQ(niceLength(std::numeric_limits<double>::infinity()), 1e308);
    EXPECT_DOUBLE_EQ(niceLength(MAX), 1e308);
}

// A map of stations whose values reach the edges of the doubles: every
// number of the drawing finite (no "nan" or "inf" written), every station
// that has a place drawn.
TEST(SurveyMap, ValuesAtTheEdgesGiveADrawing) {
    constexpr double MAX = std::numeric_limits<double>::max();
    constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<MapStation> stations;
        int circles, crosses;  // crosses without the legend's
    } cases[] = {
        {"one huge correction", {st(0.0, 0.0, false, 1.8e307, "a")}, 1, 0},
        {"corrections of both signs at the largest double",
         {st(0.0, 0.0, false, -MAX, "a"), st(1.0, 1.0, false, MAX, "b")},
         2,
         0},
        {"a NaN correction beside a finite one",
         {st(0.0, 0.0, true, NAN_, "a"), st(1.0, 1.0, true, 2.0, "b")},
         1,
         1},
        {"only infinite corrections",
         {st(0.0, 0.0, true, std::numeric_limits<double>::infinity(), "a")},
         0,
         1},
        {"positions at the largest double",
         {st(-MAX, -MAX, false, 1.0, "a"), st(MAX, MAX, false, 2.0, "b")},
         2,
         0},
        {"a position that is not a number",
         {st(NAN_, 0.0, false, 1.0, "a"), st(0.0, 0.0, false, 2.0, "b")},
         1,
         0},
    };
    for (const auto& c : cases) {
        const std::string svg = surveyMapSvg(c.stations, "edges");
        EXPECT_EQ(svg.find("nan"), std::string::npos) << c.what;
        EXPECT_EQ(svg.find("inf"), std::string::npos) << c.what;
        EXPECT_EQ(occurrences(svg, "<circle class=\"station\""), c.circles) << c.what;
        const int legendCross = c.crosses > 0 ? 1 : 0;
        EXPECT_EQ(occurrences(svg, "<g class=\"grid-error\""), c.crosses + legendCross) << c.what;
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << c.what;
    }
}

TEST(SurveyMap, TextIsEscapedForXml) {
    // The control character \x01 is not allowed in XML 1.0, even escaped, and is replaced by a
    // blank.
    EXPECT_EQ(xmlEscaped("a<b>&\"c\"\x01"), "a&lt;b&gt;&amp;&quot;c&quot; ");
}

// The survey's centre: the middle of the shortest arc of longitudes that
// holds every station (across 180 degrees where that is shorter) and of
// the latitudes.
TEST(SurveyMap, CentreOfTheShortestArcOfLongitudes) {
    const struct {
        const char* what;
        std::vector<GeoPoint> points;
        GeoPoint centre;
    } cases[] = {
        {"one station", {{6.13, 49.61}}, {6.13, 49.61}},
        {"west longitudes", {{-35.0, -8.0}, {-34.8, -8.2}}, {-34.9, -8.1}},
        {"across 180", {{179.9, -16.0}, {-179.7, -16.4}}, {-179.9, -16.2}},
        {"across 180, given as 180 and beyond", {{170.0, 0.0}, {190.0, 1.0}}, {-180.0, 0.5}},
        {"across 0", {{-0.2, 51.4}, {0.4, 51.6}}, {0.1, 51.5}},
    };
    for (const auto& c : cases) {
        const GeoPoint centre = surveyCentre(c.points);
        EXPECT_NEAR(centre.lonDeg, c.centre.lonDeg, 1e-9) << c.what;
        EXPECT_NEAR(centre.latDeg, c.centre.latDeg, 1e-9) << c.what;
    }
}

TEST(SurveyMap, LabelsAndOutlinesAsAsked) {
    std::vector<MapStation> stations(2);
    stations[0] = st(0.0, 0.0, false, 1.0, "station 1 A-1  HILL");
    stations[0].shortLabel = "A-1";
    stations[1] = st(3.0, 4.0, false, std::nullopt, "station 2 B<2>");
    stations[1].shortLabel = "B<2>";
    const std::string both = surveyMapSvg(stations, "t");
    EXPECT_EQ(occurrences(both, "class=\"label\""), 2);
    EXPECT_NE(both.find(">A-1</text>"), std::string::npos);
    EXPECT_NE(both.find(">B&lt;2&gt;</text>"), std::string::npos);
    MapOptions bare;
    bare.labels = false;
    bare.outline = false;
    const std::string none = surveyMapSvg(stations, "t", bare);
    EXPECT_EQ(occurrences(none, "class=\"label\""), 0);
    // The disc of the station and the legend's, without their outline.
    EXPECT_EQ(occurrences(none, "stroke=\"none\""), 2);
    EXPECT_EQ(occurrences(none, "stroke=\"#222\" stroke-width=\"0.8\""), 0);
}

// Meridians and parallels at round degrees on the geographic panel only,
// labelled with their hemispheres.
TEST(SurveyMap, GraticuleInDegreesOnTheGeographicPanel) {
    std::vector<MapStation> stations(3);
    // 100 km to the degree: from 0.2 W to 0.3 E and 0.1 S to 0.3 N.
    stations[0] = st(-20.0, -10.0, true, 1.0, "a");
    stations[1] = st(30.0, 30.0, true, 2.0, "b");
    stations[2] = st(5.0, 5.0, false, 2.0, "c");
    const std::string svg = surveyMapSvg(stations, "t");
    EXPECT_EQ(occurrences(svg, "<g class=\"graticule\""), 1);
    for (const char* label :
         {">0.2\u00b0W<", ">0\u00b0<", ">0.2\u00b0E<", ">0.1\u00b0S<", ">0.3\u00b0N<"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    const std::string plane = surveyMapSvg({stations[2]}, "t");
    EXPECT_EQ(plane.find("graticule"), std::string::npos);
}

TEST(SurveyMap, GeographicStationsNeedAPlane) {
    std::vector<MapStation> stations(1);
    stations[0].geographic = true;
    stations[0].correction = 1.0;
    const MapDrawing none = surveyMap(stations, "t", {});
    EXPECT_TRUE(none.svg.empty());
    EXPECT_NE(none.error.find("no map projection"), std::string::npos);
    MapOptions failing;
    failing.planeMaker = [](GeoPoint) { return MadePlane{nullptr, "PROJ says no"}; };
    EXPECT_EQ(surveyMap(stations, "t", failing).error, "PROJ says no");
}

// The relief is asked for the panel's own square and drawn over it, behind
// the stations.
TEST(SurveyMap, ReliefOverThePanelsSquare) {
    struct Relief : MapRelief {
        mutable std::vector<PanelSquare> asked;
        std::optional<std::string> reliefPng(MapPanel panel, const MapPlane* plane,
                                             const PanelSquare& square, int) const override {
            EXPECT_EQ(panel, MapPanel::Plane);
            EXPECT_EQ(plane, nullptr);
            asked.push_back(square);
            return std::string("PNG");
        }
    } relief;
    std::vector<MapStation> stations(2);
    stations[0] = st(0.0, 0.0, false, 1.0, "a");
    stations[1] = st(10.0, 4.0, false, 2.0, "b");
    MapOptions options;
    options.relief = &relief;
    const std::string svg = surveyMapSvg(stations, "t", options);
    ASSERT_EQ(relief.asked.size(), 1u);
    // 10 km wide with a margin of 6 % each side, about the stations' middle.
    EXPECT_NEAR(relief.asked[0].sideKm, 11.2, 1e-9);
    EXPECT_NEAR(relief.asked[0].westKm, 5.0 - 5.6, 1e-9);
    EXPECT_NEAR(relief.asked[0].northKm, 2.0 + 5.6, 1e-9);
    EXPECT_NE(svg.find("xmlns:xlink=\"http://www.w3.org/1999/xlink\""), std::string::npos);
    const std::size_t image = svg.find("xlink:href=\"data:image/png;base64,UE5H\"");
    ASSERT_NE(image, std::string::npos);
    EXPECT_LT(image, svg.find("<circle class=\"station\""));
}

}  // namespace
}  // namespace korvel
