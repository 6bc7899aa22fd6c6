/*
 * Checks the writing of numbers and text into fields of fixed width, in the manner of Fortran edit
 * descriptors, and the builder that joins such fields into a line. Tables of cases cover the
 * integer and fixed-point fields; the builder is tested on blanks, tab positions and repeated
 * fields. Expected texts include their blanks, since columns depend on them.
 */
#include "common/FieldFormat.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// A value, the field width w and the minimum number of digits m.
struct IntCase {
    long long value;
    int w, m;
    const char* expected;
};

TEST(FieldFormat, IntegerFields) {
    // The sign counts towards the width: -999 just fills four columns, while -1000 needs five and
    // gives stars. Zero with m = 0 gives a blank field.
    const IntCase cases[] = {
        {27, 4, 1, "  27"},
        {-1, 4, 1, "  -1"},
        {12345, 4, 1, "****"},
        {-999, 4, 1, "-999"},
        {-1000, 4, 1, "****"},
        {0, 5, 1, "    0"},
        {7, 2, 2, "07"},
        {12, 2, 2, "12"},
        {2026, 4, 4, "2026"},
        {5, 4, 3, " 005"},
        {-5, 4, 3, "-005"},
        {0, 3, 0, "   "},
        {2147483647, 11, 1, " 2147483647"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatI(c.value, c.w, c.m), c.expected) << c.value << " I" << c.w << "." << c.m;
    }
}

struct FixedCase {
    // A value, the field width w and the number of decimals d.
    double value;
    int w, d;
    const char* expected;
};

TEST(FieldFormat, FixedPointFieldsRoundAndOverflow) {
    // The fit is judged after rounding: 9.5 becomes "10." and fills three columns, but 99.5
    // becomes "100." and gives stars. Infinity gives stars as well.
    const FixedCase cases[] = {
        {2.6700000762939453, 10, 3, "     2.670"},
        {1.0299999713897705, 10, 3, "     1.030"},
        {12345.6789, 10, 3, " 12345.679"},
        {-2.5, 10, 3, "    -2.500"},
        {0.0, 10, 3, "     0.000"},
        {0.5, 4, 3, ".500"},  // the optional leading zero gives way
        {-0.5, 5, 3, "-.500"},
        {1.5, 4, 3, "****"},
        {123456.0, 8, 2, "********"},
        {3280.839111328125, 10, 2, "   3280.84"},
        {0.0000049, 8, 5, " 0.00000"},
        {-0.0000049, 8, 5, "-0.00000"},
        {99.995, 6, 2, "100.00"},  // 99.995 is held just below: rounds from the binary value
        {1.0 / 0.0, 6, 2, "******"},
        {0.125, 5, 2, " 0.13"},  // exact halves round away from zero
        {-0.125, 5, 2, "-0.13"},
        {9.5, 3, 0, "10."},
        {99.5, 3, 0, "***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatF(c.value, c.w, c.d), c.expected) << c.value << " F" << c.w << "." << c.d;
    }
}

TEST(FieldFormat, TextFields) {
    // Text longer than the field keeps its leftmost characters; shorter text is set to the right.
    EXPECT_EQ(formatA("STATION.TST", 4), "STAT");
    EXPECT_EQ(formatA("AB", 5), "   AB");
    EXPECT_EQ(formatA("ABCDE", 5), "ABCDE");
    EXPECT_EQ(formatA("", 3), "   ");
}

TEST(FieldFormat, BuilderBlanksTabsAndRepeats) {
    LineBuilder line(" PAGE");
    // Tab positions count from 1. The five characters, three blanks and the bar fill columns 1 to
    // 9, so T(10) is the next free one.
    line.X(3).lit("|").T(10).lit("X");
    EXPECT_EQ(line.str(), " PAGE   |X");
    // Moving back overwrites.
    LineBuilder over("ABCDEF");
    over.T(2).lit("xy");
    EXPECT_EQ(over.str(), "AxyDEF");
    // A tab position beyond the text pads with blanks.
    LineBuilder tab(" LISTING");
    tab.T(14).lit("PAGE ").I(1, 4);
    EXPECT_EQ(tab.str(), " LISTING     PAGE    1");
    // An array gives one field for each element, all with the same width.
    const std::int32_t codes[] = {27, 64, 32};
    EXPECT_EQ(LineBuilder().I(codes, 5).str(), "   27   64   32");
    const double values[] = {1.25, -3.0};
    EXPECT_EQ(LineBuilder().F(values, 6, 1).str(), "   1.3  -3.0");
    // Trailing blanks of nX are written.
    EXPECT_EQ(LineBuilder("A").X(2).str(), "A  ");
}

}  // namespace
}  // namespace korvel
