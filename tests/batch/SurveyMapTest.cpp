/*
 * Checks the survey map by searching the SVG text for the marks, colours and labels it should
 * contain. The tests hand surveyMapSvg() a few stations and a title, and work out the expected
 * colours with the same scale functions the table of colours comes from. The helpers for ticks,
 * scale bar lengths and XML escaping are tested directly as well.
 */
#include "batch/SurveyMap.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "batch/ColourScale.hpp"

namespace korvel {
namespace {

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
    // The entries are the two coordinates, whether they are geographic, the correction and the
    // label. The labels hold <, > and & to show that they are escaped in the output.
    stations[0] = {0.0, 0.0, true, 1.0, "low <1>"};
    stations[1] = {2.0, 1.0, true, 5.0, "high & dry"};
    // No correction: this station gets a cross in place of a coloured circle, which is why two
    // circles are expected for three stations.
    stations[2] = {1.0, 3.0, true, std::nullopt, "grid"};
    const std::string svg = surveyMapSvg(stations, "Terrain corrections of run \"A\"");
    // A reverse search limited to position 0 tests that the text begins with the XML declaration.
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
    // Degrees and metres cannot share axes, so one station of each kind must give two panels, each
    // with its own heading.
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
    // Without stations there is no range to scale to, yet the result must still be a complete
    // document. Its last 7 characters are the closing tag and a line feed.
    const std::string empty = surveyMapSvg({}, "none");
    EXPECT_NE(empty.find("no station to show"), std::string::npos);
    EXPECT_EQ(empty.substr(empty.size() - 7), "</svg>\n");
}

TEST(SurveyMap, TextIsEscapedForXml) {
    // The control character \x01 is not allowed in XML 1.0, even escaped, and is replaced by a
    // blank.
    EXPECT_EQ(xmlEscaped("a<b>&\"c\"\x01"), "a&lt;b&gt;&amp;&quot;c&quot; ");
}

}  // namespace
}  // namespace korvel
