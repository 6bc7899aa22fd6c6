/*
 * Checks the text of the printed listing: the summary header, a station's page with its histogram,
 * and the grid error pages. The composed text goes through linesOf, so a test names a line by its
 * index from 0 and a field by its column. Most stations start from metresStation and change the
 * members under test. As the indexes are fixed, one line more or less in a page shifts the
 * expectations for the lines after it.
 */
#include "run/Listing.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "common/Units.hpp"

namespace korvel {
namespace {

// Form feeds stay in the lines, as CR LF alone separates them: a page break shows up as \f at the
// end of a line or on a line of its own.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // EXPECT_NE does not leave the function, and the ASSERT form needs a void one, so the loop
        // is left by hand: npos + 2 wraps round to 1 and the search would start over without end.
        if (end == std::string::npos)
            break;
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Elevation and radius are held in km whatever unit the page prints, so 1000 m goes in as 1000 *
// KM_PER_UNIT[1] and the radius 2.0 prints as 2000.00 meters. The id is filled with blanks to 80
// characters.
StationHeader metresStation() {
    StationHeader s;
    s.stationId = std::string("TEST STATION") + std::string(68, ' ');
    s.x = 1500.0;
    s.y = -250.0;
    s.unitCode = UNIT_METERS;
    s.elevationUnitCode = 1;
    s.elevationKm = 1000.0 * KM_PER_UNIT[1];
    s.radiusKm = 2.0;
    s.binCount = 3;
    return s;
}

// Day 5, month 3: single digits, so the two paddings can be told apart, 5/03/2026 in the header
// and 5/ 3/2026 on a station's page.
const RunDate DATE{5, 3, 2026};

TEST(Listing, HeaderAndPageFramesCarryThePrinterCodes) {
    const PrinterStrings codes = buildPrinterStrings(builtInSettings());
    // The three codes are blank-filled to 11 characters: blank, ESC and @ take 3 and leave 8, a
    // blank and one control character take 2 and leave 9.
    EXPECT_EQ(codes.init, std::string(" \x1b@") + std::string(8, ' '));
    EXPECT_EQ(codes.compressOn, std::string(" \x0f") + std::string(9, ' '));
    EXPECT_EQ(codes.compressOff, std::string(" \x12") + std::string(9, ' '));
    const auto header = linesOf(composeSummaryHeader(codes, builtInSettings(), DATE));
    ASSERT_EQ(header.size(), 24u);
    EXPECT_EQ(header[0], codes.init);
    EXPECT_EQ(header[12],
              "          PROGRAM EXECUTED ON................: 5/03/2026");  // month zero-filled
    EXPECT_EQ(header[23], "          WATER DENSITY USED (gm/cc).........:     1.030 \f");
    const auto page = linesOf(composeStationPage(codes, metresStation(), {}, 7, DATE));
    EXPECT_EQ(page.front(), codes.compressOn);
    EXPECT_EQ(page.back(), codes.compressOff + "\f");
    EXPECT_EQ(page[1].find("PAGE "), 113u);  // column 114
    EXPECT_EQ(page[1].substr(113), "PAGE    7");
    EXPECT_EQ(page[2], " DATE OF RUN  5/ 3/2026");  // month blank-padded
    // A page number too wide for its field prints as asterisks.
    EXPECT_EQ(linesOf(composeStationPage(codes, metresStation(), {}, 12345, DATE))[1].substr(113),
              "PAGE ****");
}

TEST(Listing, ElevationAndRadiusGoBackToTheStationUnit) {
    const PrinterStrings codes = buildPrinterStrings(builtInSettings());
    struct Case {
        int unit;
        double maxRadiusKm;
        const char* radiusLine;
    };
    const Case cases[] = {
        {UNIT_FEET, 10000.0 * KM_PER_UNIT[2],
         " MAXIMUM RADIUS                    :   10000.00 feet      "},
        {UNIT_FEET, 0.5,
         " MAXIMUM RADIUS                    :    1640.42 feet      "},  // 1000 ft clamped
        {UNIT_METERS, 2.0, " MAXIMUM RADIUS                    :    2000.00 meters    "},
        {UNIT_MILES, 3.0, " MAXIMUM RADIUS                    :       1.86 miles     "},
    };
    for (const auto& c : cases) {
        StationHeader s = metresStation();
        s.unitCode = c.unit;
        s.radiusKm = c.maxRadiusKm;
        const auto page = linesOf(composeStationPage(codes, s, {}, 1, DATE));
        EXPECT_EQ(page[8], c.radiusLine);
        // The elevation keeps its own unit code 1 while the station's unit changes, so this line
        // is the same in all four cases: 1000 m, and 1000 / 0.3048 = 3280.84 ft.
        EXPECT_EQ(page[7],
                  " ELEVATION                         :    1000.00 meters OR    3280.84 feet");
    }
    const auto page = linesOf(composeStationPage(codes, metresStation(), {}, 1, DATE));
    EXPECT_EQ(page[5], " X POSITION                        :      1500.00000  meters    ");
    EXPECT_EQ(page[6], " Y POSITION                        :      -250.00000  meters    ");
}

TEST(Listing, GeographicBlockWithDegreesMinutesAndUtm) {
    StationHeader s = metresStation();
    s.unitCode = UNIT_GEOGRAPHIC;
    s.x = 45.5;
    // Longitude counts positive to the west: 75 falls in UTM zone trunc((180 - 75) / 6) + 1 = 18,
    // whose central meridian is 75 W. There the easting is just the false easting, 500000.
    s.y = 75.0;
    s.radiusKm = 7.5;
    s.binCount = 8;
    const auto page =
        linesOf(composeStationPage(buildPrinterStrings(builtInSettings()), s, {}, 1, DATE));
    EXPECT_EQ(page[5],
              " LATITUDE                          :   45.50000      OR        45 30.00000");
    EXPECT_EQ(page[6],
              " LONGITUDE                         :   75.00000      OR        75  0.00000");
    EXPECT_EQ(page[7], " UTM ZONE                          :         18");
    EXPECT_EQ(page[9],
              " EASTING                           :     500000");  // on the central meridian
    // Three lines lower than on a page in metres, where the radius is page[8]; the histogram moves
    // by the same three, from 18 to 21.
    EXPECT_EQ(page[11], " MAXIMUM RADIUS                    :       7.50 kilometers");
    // Eight histogram lines, 0-1 to 7-8, then the closing line.
    EXPECT_EQ(page.size(), 21u + 8u + 1u);
    EXPECT_EQ(page[21].substr(0, 6), "  0- 1");
    EXPECT_EQ(page[28].substr(0, 6), "  7- 8");
}

TEST(Listing, HistogramBarsScaleToTheLargestBin) {
    StationResult result;
    auto& h = result.histogram;
    // Bins count from 1: bin k covers the range k - 1 to k and prints at page[17 + k].
    h.binContribution[1] = 0.4;
    h.binTriangles[1] = 12.0;
    h.binContribution[2] = 0.2;  // half of the largest: 50 stars
    h.binTriangles[2] = 30.0;
    h.binContribution[3] = -0.05;  // negative: a minus sign and no star
    h.binTriangles[3] = 3.0;
    result.terrainCorrection = 0.55;
    result.pointCount = 99;
    const auto page = linesOf(composeStationPage(buildPrinterStrings(builtInSettings()),
                                                 metresStation(), result, 1, DATE));
    EXPECT_EQ(page[9], " NUMBER OF ELEVATIONS USED         :         99");
    EXPECT_EQ(page[10], " NUMBER OF TRIANGULAR PRISMS USED  :         45");
    EXPECT_EQ(page[11], " TERRAIN CORRECTION COMPUTED       :       0.55 mGals");
    EXPECT_EQ(page[16], " RANGE  TRIANG  (mGals)       EACH * EQUALS  0.00400 mGals");
    // The ruler's first bar stands at column 24, above the colons of the rows, and another follows
    // at every fifth star: 20 * 5 = 100 columns.
    EXPECT_EQ(
        page[17], std::string(24, ' ') + "|" + [] {
            std::string r;
            for (int k = 0; k < 20; ++k)
                r += "----|";
            return r;
        }());
    const auto bar = [](const std::string& line) { return line.substr(25); };
    EXPECT_EQ(page[18].substr(0, 25), "  0- 1     12     0.400 :");
    EXPECT_EQ(bar(page[18]), std::string(100, '*'));
    // The last star stands at 0.2 / 0.4 * 100 = 50; the size shows that blanks fill the row.
    EXPECT_EQ(bar(page[19]).find_last_of('*') + 1, 50u);
    EXPECT_EQ(bar(page[19]).size(), 100u);
    EXPECT_EQ(page[20].substr(0, 25), "  2- 3      3    -0.050 :");
    EXPECT_EQ(bar(page[20]), std::string(100, ' '));
}

TEST(Listing, LargestBinHasAFullBar) {
    // Regression: the bar was trunc(c * (100 / m)), 99 stars for the largest
    // bin whenever m * (100 / m) rounds below 100, as for m = 0.047 or 0.19.
    for (const double largest : {0.047, 0.19, 1.0 / 3.0, 0.4, 4.9e-5, 123.456})
        EXPECT_EQ(histogramStars(largest, largest), 100) << largest;
    // 100 / 0.19 is not exact, and multiplied back by 0.19 it lands just under 100, which
    // truncation turns into 99. Without this premise the values above would not exercise the
    // rounding.
    EXPECT_LT(0.19 * (100.0 / 0.19), 100.0);  // the cases that showed 99 stars
    EXPECT_LT(0.047 * (100.0 / 0.047), 100.0);
    EXPECT_EQ(histogramStars(0.095, 0.19), 50);
    EXPECT_EQ(histogramStars(-0.1, 0.19), 0);
    // With no positive bin a star stands for 1 mGal, in agreement with the scale of 1.0 that
    // histogramScale gives then.
    EXPECT_EQ(histogramStars(0.7, 0.0), 0);  // no positive bin: trunc(c)
    EXPECT_EQ(histogramStars(2.5, 0.0), 2);

    // On a station's page: the largest bin 0.19 mGal, 100 / 0.19 rounding down.
    StationResult result;
    result.histogram.binContribution[1] = 0.05;
    result.histogram.binTriangles[1] = 10.0;
    result.histogram.binContribution[2] = 0.19;
    result.histogram.binTriangles[2] = 20.0;
    result.terrainCorrection = 0.24;
    result.pointCount = 40;
    const auto page = linesOf(composeStationPage(buildPrinterStrings(builtInSettings()),
                                                 metresStation(), result, 1, DATE));
    EXPECT_EQ(page[16], " RANGE  TRIANG  (mGals)       EACH * EQUALS  0.00190 mGals");
    EXPECT_EQ(page[19].substr(0, 25), "  1- 2     20     0.190 :");
    EXPECT_EQ(page[19].substr(25), std::string(100, '*'));
    // 0.05 / 0.19 * 100 = 26.3, cut to 26 stars and followed by 74 blanks.
    EXPECT_EQ(page[18].substr(25), std::string(26, '*') + std::string(74, ' '));
}

TEST(Listing, NoPositiveBinGivesScaleOne) {
    RadialHistogram h;
    EXPECT_EQ(histogramScale(h, 5), 1.0);
    h.binContribution[2] = -1.0;
    EXPECT_EQ(histogramScale(h, 5), 1.0);
    h.binContribution[6] = 2.0;  // beyond binCount: not looked at
    EXPECT_EQ(histogramScale(h, 5), 1.0);
    h.binTriangles[1] = 2.0;
    h.binTriangles[5] = 3.0;
    h.binTriangles[6] = 4.0;
    // Bins 1 to 5 inclusive are added, 2 + 3 = 5; with bin 6 it would be 9.
    EXPECT_EQ(prismCount(h, 5), 5);
}

TEST(Listing, GridErrorPages) {
    const PrinterStrings codes = buildPrinterStrings(builtInSettings());
    StationHeader s = metresStation();
    const auto location =
        linesOf(composeGridErrorPage(codes, s, GridPlacement::LocationError, 4, 9));
    ASSERT_EQ(location.size(), 8u);
    EXPECT_EQ(location[4], " *** ERROR *** CHECK STATION I.D. " + s.stationId);
    EXPECT_EQ(location[6],
              "               PROBLEM WITH GRID LOCATION COORDINATES" + codes.compressOff);
    // The form feed has a line of its own here, after compressed print is switched off; a
    // station's page has both on its closing line.
    EXPECT_EQ(location[7], "\f");
    const auto rotated = linesOf(composeGridErrorPage(codes, s, GridPlacement::Rotated, 4, 9));
    ASSERT_EQ(rotated.size(), 11u);
    EXPECT_EQ(rotated[4], " *** ERROR *** STATION NUMBER    4 WITH I.D. " + s.stationId);
    EXPECT_EQ(rotated[8], "     ARE IN THE NORTH WEST QUADRANT." + codes.compressOff);
    EXPECT_EQ(rotated[9], "");
    EXPECT_EQ(rotated[10], "\f");
}

}  // namespace
}  // namespace korvel
