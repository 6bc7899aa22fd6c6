#include "batch/SurveyMap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "batch/ColourScale.hpp"

namespace korvel {
namespace {

int occurrences(const std::string& text, std::string_view part) {
    int n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos;
         pos = text.find(part, pos + 1))
        ++n;
    return n;
}

TEST(SurveyMap, NiceTicksAndLengths) {
    EXPECT_EQ(niceTicks(0.19, 5.76, 8), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(niceTicks(-0.3, 0.3, 8), (std::vector<double>{-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}));
    EXPECT_EQ(niceTicks(10, 100, 5), (std::vector<double>{20, 40, 60, 80, 100}));
    const struct {
        double longest, length;
    } lengths[] = {{3.4, 2}, {7.9, 5}, {1.0, 1}, {0.26, 0.2}, {1.2e6, 1e6}, {50, 50}};
    for (const auto& c : lengths)
        EXPECT_DOUBLE_EQ(niceLength(c.longest), c.length) << c.longest;
}

TEST(SurveyMap, StationsColouredAndGridErrorsMarkedApart) {
    std::vector<MapStation> stations(3);
    stations[0] = {0.0, 0.0, true, 1.0, "low <1>"};
    stations[1] = {2.0, 1.0, true, 5.0, "high & dry"};
    stations[2] = {1.0, 3.0, true, std::nullopt, "grid"};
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
    stations[0] = {10.0, 20.0, true, 1.0, "geo"};
    stations[1] = {512345.0, 5027400.0, false, 2.0, "metres"};
    const std::string svg = surveyMapSvg(stations, "two planes");
    EXPECT_NE(svg.find("geographic stations (station frame)"), std::string::npos);
    EXPECT_NE(svg.find("stations in plane coordinates"), std::string::npos);
    // A scale bar for each panel.
    EXPECT_EQ(occurrences(svg, " km</text>"), 2);
}

TEST(SurveyMap, EqualCorrectionsAndNoStations) {
    std::vector<MapStation> stations(1);
    stations[0] = {0.0, 0.0, false, 2.5, "alone"};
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
        {"one huge correction", {{0.0, 0.0, false, 1.8e307, "a"}}, 1, 0},
        {"corrections of both signs at the largest double",
         {{0.0, 0.0, false, -MAX, "a"}, {1.0, 1.0, false, MAX, "b"}},
         2,
         0},
        {"a NaN correction beside a finite one",
         {{0.0, 0.0, true, NAN_, "a"}, {1.0, 1.0, true, 2.0, "b"}},
         1,
         1},
        {"only infinite corrections",
         {{0.0, 0.0, true, std::numeric_limits<double>::infinity(), "a"}},
         0,
         1},
        {"positions at the largest double",
         {{-MAX, -MAX, false, 1.0, "a"}, {MAX, MAX, false, 2.0, "b"}},
         2,
         0},
        {"a position that is not a number",
         {{NAN_, 0.0, false, 1.0, "a"}, {0.0, 0.0, false, 2.0, "b"}},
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
    EXPECT_EQ(xmlEscaped("a<b>&\"c\"\x01"), "a&lt;b&gt;&amp;&quot;c&quot; ");
}

}  // namespace
}  // namespace korvel
