/*
 * Turns settings, station results and grid failures into the finished text of the listing,
 * returned as byte strings. Each composing function fills a Page line by line, mostly from
 * LineBuilder fields, and ends by taking its bytes. Nothing is kept between calls, so page and
 * station numbers come in as arguments. The strings from buildPrinterStrings are handed to the
 * composers, which place them inside their lines. A station page uses one bin count for its
 * triangle total, its scale and its bars, so all three describe the same bins.
 */
#include "run/Listing.hpp"

#include <algorithm>
#include <cmath>

#include "common/ConsoleLineModel.hpp"
#include "common/FieldFormat.hpp"
#include "common/Units.hpp"
#include "projection/Utm.hpp"

namespace korvel {

namespace {

constexpr char FORM_FEED = '\f';
// Feet per kilometre: nominal 3280.839, held as the single-precision value.
constexpr double FEET_PER_KM = 3280.839111328125;
// Length of a histogram bar at the largest contribution, in characters.
constexpr int BAR_LENGTH = 100;

// Collects the bytes of one page. A line end is added after every line, also after one that ends
// in a form feed, so callers pass text without one.
class Page {
  public:
    void line(std::string_view text) {
        bytes_ += text;
        bytes_ += LINE_END;
    }
    void emptyLine() { bytes_ += LINE_END; }
    // Moves the bytes out, so this must be the last call on a page.
    std::string take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string printerString(const PrinterCodeSet& set) {
    std::string s(" ");
    // Only the low byte of a code is kept, so 283 gives byte 27. A code of 0 is appended as a NUL
    // byte and counts towards the length, so the result must not be handled as a C string.
    for (std::int32_t code : set.codes)
        s.push_back(static_cast<char>(code & 0xFF));
    return s;
}

std::string listingLine(std::int32_t pageNumber) {
    return LineBuilder(" LISTING OF TERRAIN CORRECTIONS PRODUCED BY ")
        .lit("THE PROGRAM KORVEL")
        .T(114)
        .lit("PAGE ")
        .I(pageNumber, 4)
        .str();
}

// A latitude or longitude line: decimal degrees, then whole degrees and
// minutes, the minutes signed like the angle.
std::string angleLine(std::string_view label, int blanks, double degrees) {
    // Truncation is towards zero, so both parts keep the sign: -33.75 gives -33 and -45.00000. For
    // -0.5 the whole part prints as 0 and only the minutes, -30.00000, show the sign.
    const double whole = std::trunc(degrees);
    return LineBuilder(label)
        .X(blanks)
        .lit(": ")
        .F(degrees, 10, 5)
        .X(6)
        .lit("OR")
        .X(6)
        .I(static_cast<std::int32_t>(whole), 4)
        .F((degrees - whole) * 60.0, 9, 5)
        .str();
}

}  // namespace

PrinterStrings buildPrinterStrings(const Settings& settings) {
    // The order must match the members of PrinterStrings; all three are strings, so a swap would
    // still compile.
    return {printerString(settings.initCodes), printerString(settings.compressOnCodes),
            printerString(settings.compressOffCodes)};
}

std::int32_t prismCount(const RadialHistogram& histogram, int binCount) {
    std::int32_t count = 0;
    // Bins are numbered from 1; entry 0 is not read, and the arrays must reach index binCount.
    for (int i = 1; i <= binCount; ++i)
        count += static_cast<std::int32_t>(histogram.binTriangles[i]);
    return count;
}

double largestContribution(const RadialHistogram& histogram, int binCount) {
    // Starting from 0 keeps negative contributions out, and a NaN fails the comparison and is
    // passed over.
    double largest = 0.0;
    for (int i = 1; i <= binCount; ++i) {
        if (histogram.binContribution[i] > largest)
            largest = histogram.binContribution[i];
    }
    return largest;
}

double histogramScale(const RadialHistogram& histogram, int binCount) {
    const double largest = largestContribution(histogram, binCount);
    // The result is in stars per mGal: a largest contribution of 2.5 gives 40, which the station
    // page prints inverted, as 0.02500 mGals per star.
    return largest > 0.0 ? 100.0 / largest : 1.0;
}

int histogramStars(double contribution, double largest) {
    // Dividing first makes the largest bin's ratio exactly 1 and its bar exactly 100; multiplying
    // by a rounded scale could truncate to 99. With a largest of 2.0, a contribution of 0.5 gives
    // 25 stars.
    const double stars = largest > 0.0 ? std::trunc((contribution / largest) * BAR_LENGTH)
                                       : std::trunc(contribution);
    // Negative and NaN values fail the test and give no stars. The limit is applied before the
    // conversion, so a huge value cannot overflow the int.
    return stars > 0.0 ? static_cast<int>(std::min<double>(stars, BAR_LENGTH)) : 0;
}

std::string composeSummaryHeader(const PrinterStrings& codes, const Settings& settings,
                                 const RunDate& date) {
    Page page;
    page.line(codes.init);
    for (int k = 0; k < 8; ++k)
        page.emptyLine();
    page.line(blanks(15) + "KORVEL TERRAIN CORRECTION SUMMARY FILE");
    page.emptyLine();
    page.emptyLine();
    page.line(LineBuilder(blanks(10))
                  .lit("PROGRAM EXECUTED ON................:")
                  .I(date.day, 2)
                  .lit("/")
                  .I(date.month, 2, 2)
                  .lit("/")
                  .I(date.year, 4));
    page.emptyLine();
    page.line(LineBuilder(blanks(10))
                  .lit("SUMMARY FILE CREATED...............:")
                  .A(settings.summaryFileName, NAME_LENGTH));
    page.emptyLine();
    page.line(LineBuilder(blanks(10))
                  .lit("STATION FILE USED..................:")
                  .A(settings.stationFileName, NAME_LENGTH));
    page.emptyLine();
    page.line(LineBuilder(blanks(10))
                  .lit("IRREGULARLY SPACED ELEVATION FILE..:")
                  .A(settings.elevationFileName, NAME_LENGTH));
    page.emptyLine();
    page.emptyLine();
    page.line(LineBuilder(blanks(10))
                  .lit("ROCK DENSITY USED (gm/cc)..........:")
                  .F(settings.rockDensity, 10, 3));
    page.emptyLine();
    // The form feed ends the last line, so what is written next starts on a new sheet.
    page.line(LineBuilder(blanks(10))
                  .lit("WATER DENSITY USED (gm/cc).........:")
                  .F(settings.waterDensity, 10, 3)
                  .lit(" ")
                  .lit(std::string(1, FORM_FEED)));
    return page.take();
}

std::string composeStationPage(const PrinterStrings& codes, const StationHeader& station,
                               const StationResult& result, std::int32_t pageNumber,
                               const RunDate& date) {
    Page page;
    page.line(codes.compressOn);
    page.line(listingLine(pageNumber));
    page.line(LineBuilder(" DATE OF RUN ")
                  .I(date.day, 2)
                  .lit("/")
                  .I(date.month, 2)
                  .lit("/")
                  .I(date.year, 4));
    page.emptyLine();
    page.line(LineBuilder(" STATION I.D.                      : ").A(station.stationId, 80));
    // A local copy, because the geographic branch replaces it for the lines further down.
    int unit = station.unitCode;
    if (unit == UNIT_GEOGRAPHIC) {
        // For a geographic station x holds the latitude and y the longitude.
        page.line(angleLine(" LATITUDE", 26, station.x));
        page.line(angleLine(" LONGITUDE", 25, station.y));
        const UtmPosition utm = geographicToUtm(station.x, station.y);
        page.line(LineBuilder(" UTM ZONE").X(26).lit(": ").I(utm.zone, 10));
        // The conversion drops the fraction instead of rounding: 4649776.9 prints as 4649776. The
        // easting is treated the same way.
        page.line(LineBuilder(" NORTHING")
                      .X(26)
                      .lit(": ")
                      .I(static_cast<std::int32_t>(utm.northing), 10));
        page.line(
            LineBuilder(" EASTING").X(27).lit(": ").I(static_cast<std::int32_t>(utm.easting), 10));
        // From here on the page speaks of kilometres.
        unit = UNIT_KILOMETERS;
    } else {
        page.line(LineBuilder(" X POSITION")
                      .X(24)
                      .lit(": ")
                      .F(station.x, 15, 5)
                      .X(2)
                      .A(unitName(unit), 10));
        page.line(LineBuilder(" Y POSITION")
                      .X(24)
                      .lit(": ")
                      .F(station.y, 15, 5)
                      .X(2)
                      .A(unitName(unit), 10));
    }
    // The elevation is held in kilometres whatever the station's unit: 1.5 prints as 1500.00
    // meters and 4921.26 feet.
    page.line(LineBuilder(" ELEVATION")
                  .X(25)
                  .lit(": ")
                  .F(station.elevationKm * METRES_PER_KM, 10, 2)
                  .lit(" meters OR ")
                  .F(station.elevationKm * FEET_PER_KM, 10, 2)
                  .lit(" feet"));
    // The radius is also held in kilometres and is divided by the length of the unit chosen above,
    // so number and unit name agree. With a unit of 0.001 km, a radius of 20 km prints as
    // 20000.00.
    page.line(LineBuilder(" MAXIMUM RADIUS")
                  .X(20)
                  .lit(": ")
                  .F(station.radiusKm / KM_PER_UNIT[unit], 10, 2)
                  .X(1)
                  .A(unitName(unit), 10));
    const int bins = station.binCount;
    page.line(LineBuilder(" NUMBER OF ELEVATIONS USED         : ").I(result.pointCount, 10));
    page.line(LineBuilder(" NUMBER OF TRIANGULAR PRISMS USED  : ")
                  .I(prismCount(result.histogram, bins), 10));
    page.line(LineBuilder(" TERRAIN CORRECTION COMPUTED       : ")
                  .F(result.terrainCorrection, 10, 2)
                  .lit(" mGals"));
    page.emptyLine();
    page.line(" HISTOGRAM OF GRAVITATION ATTRACTION VERSUS RADIAL DISTANCE IN KILOMETERS");
    page.emptyLine();
    page.line(" DIST   NUMBER  CONTRIB");
    // The scale serves only the legend below; the bars are computed from the largest contribution
    // itself.
    const double scale = histogramScale(result.histogram, bins);
    const double largest = largestContribution(result.histogram, bins);
    page.line(LineBuilder(" RANGE  TRIANG  (mGals)       EACH * EQUALS ")
                  .F(1.0 / scale, 8, 5)
                  .lit(" mGals"));
    // The 24 blanks put the first mark above the colon of the rows, whose fields before it are 1 +
    // 2 + 1 + 2 + 7 + 3 + 7 + 1 characters wide. Twenty groups of five then span the 100 stars,
    // with a mark above every fifth one. Changing a row width or BAR_LENGTH means changing this
    // too.
    std::string ruler = blanks(24) + "|";
    for (int k = 0; k < 20; ++k)
        ruler += "----|";
    page.line(ruler);
    // Bin i is labelled with the range from i - 1 to i, so bin 3 prints as 2- 3.
    for (int i = 1; i <= bins; ++i) {
        const double contribution = result.histogram.binContribution[i];
        const int s = histogramStars(contribution, largest);
        std::string bar(static_cast<std::size_t>(s), '*');
        // Pads the bar with blanks so that all rows have the same length; a bar never exceeds
        // BAR_LENGTH, so no star is cut.
        bar.resize(BAR_LENGTH, ' ');
        page.line(LineBuilder()
                      .X(1)
                      .I(i - 1, 2)
                      .lit("-")
                      .I(i, 2)
                      .I(static_cast<std::int32_t>(result.histogram.binTriangles[i]), 7)
                      .X(3)
                      .F(contribution, 7, 3)
                      .lit(" :")
                      .lit(bar));
    }
    // Ends what the first line of the page switched on, then ejects the sheet.
    page.line(codes.compressOff + FORM_FEED);
    return page.take();
}

std::string composeGridErrorPage(const PrinterStrings& codes, const StationHeader& station,
                                 GridPlacement placement, std::int32_t stationNumber,
                                 std::int32_t pageNumber) {
    Page page;
    page.line(codes.compressOn);
    page.line(listingLine(pageNumber));
    page.emptyLine();
    page.emptyLine();
    // Every value other than LocationError takes the rotated branch, so call this only for a
    // refused placement.
    if (placement == GridPlacement::LocationError) {
        page.line(LineBuilder(" *** ERROR *** CHECK STATION I.D. ").A(station.stationId, 80));
        page.emptyLine();
        // Each branch appends compressOff to its own last line of text, since the closing line
        // holds just the form feed. A new branch has to do the same.
        page.line("               PROBLEM WITH GRID LOCATION COORDINATES" + codes.compressOff);
    } else {
        page.line(LineBuilder(" *** ERROR *** STATION NUMBER ")
                      .I(stationNumber, 4)
                      .lit(" WITH I.D. ")
                      .A(station.stationId, 80));
        page.line("     GRID COORDINATES ARE ROTATED.");
        page.emptyLine();
        page.line("     REFORMAT THE GRID SO THAT THE GRID COORDINATES");
        page.line("     ARE IN THE NORTH WEST QUADRANT." + codes.compressOff);
        page.emptyLine();
    }
    page.line(std::string(1, FORM_FEED));
    return page.take();
}

}  // namespace korvel
