/*
 * Checks in-place upper-casing of a counted prefix, and exact unit factors, unit names and default
 * densities.
 */
#include "common/Settings.hpp"

#include <gtest/gtest.h>

#include "common/Units.hpp"

namespace korvel {
namespace {

TEST(Settings, UpperCaseOverTheFirstCharacters) {
    std::string name = padName("station.dat");
    toUpperCase(name, NAME_LENGTH);
    EXPECT_EQ(name, padName("STATION.DAT"));
    std::string part = "abc-xyz";
    // The count limits the change: 2 turns a and b but leaves c, and 0 changes nothing.
    toUpperCase(part, 2);
    EXPECT_EQ(part, "ABc-xyz");
    toUpperCase(part, 0);
    EXPECT_EQ(part, "ABc-xyz");
    std::string accents = "\xe9t\xe9";  // only a-z are letters here
    toUpperCase(accents, 3);
    EXPECT_EQ(accents, "\xe9T\xe9");
}

TEST(Settings, UnitTableHoldsSinglePrecisionFactors) {
    // Compared exactly: 0.001f widened to double is about 0.00100000005, so a factor stored as the
    // double 0.001 would fail.
    EXPECT_EQ(KM_PER_UNIT[1], static_cast<double>(0.001f));
    EXPECT_EQ(KM_PER_UNIT[2], static_cast<double>(0.0003048f));
    EXPECT_EQ(KM_PER_UNIT[5], static_cast<double>(1.609344f));
    EXPECT_EQ(KM_PER_UNIT[6], static_cast<double>(0.0009144f));
    EXPECT_EQ(unitName(3), "geographic");
    // Blanks fill the name to ten characters, the length of "geographic".
    EXPECT_EQ(unitName(2), "feet      ");
    EXPECT_EQ(builtInSettings().rockDensity, static_cast<double>(2.67f));
    EXPECT_EQ(builtInSettings().waterDensity, static_cast<double>(1.03f));
}

}  // namespace
}  // namespace korvel
