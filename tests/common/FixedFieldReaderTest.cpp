#include "common/FixedFieldReader.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

TEST(FixedFieldReader, FieldsOfSixColumns) {
    struct Case {
        const char* line;
        std::size_t start;
        int d;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"   100", 0, 0, 100.0},
        {" 1 0 0", 0, 0, 100.0},  // blanks inside are ignored
        {"  12.5", 0, 0, 12.5},
        {"  1250", 0, 2, 12.5},  // without a point the last d digits are decimals
        {"  12.5", 0, 2, 12.5},  // a point in the field wins
        {"      ", 0, 0, 0.0},
        {"", 0, 0, 0.0},
        {"  -3.", 0, 0, -3.0},
        {"  1E2 ", 0, 0, 100.0},
        {" 12ab ", 0, 0, std::nullopt},
        {"  nan ", 0, 0, std::nullopt},
        {"\t  100", 0, 0, std::nullopt},
        // A field a double cannot hold is no number.
        {" 1E999", 0, 0, std::nullopt},
        {"-1D400", 0, 2, std::nullopt},
        {"   inf", 0, 0, std::nullopt},
        {"1E-400", 0, 0, 0.0},  // underflow reads as the nearest value
        {"   100   200", 6, 0, 200.0},
        {"   100   2", 6, 0, 2.0},  // short field at the line end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readFixedField(c.line, c.start, 6, c.d), c.expected) << '"' << c.line << '"';
    }
}

TEST(FixedFieldReader, ShortLineGivesZeros) {
    std::vector<double> values(12, -1.0);
    ASSERT_TRUE(readFixedFields("   100   200", 6, 0, values));
    EXPECT_EQ(values[0], 100.0);
    EXPECT_EQ(values[1], 200.0);
    for (int k = 2; k < 12; ++k)
        EXPECT_EQ(values[k], 0.0) << k;
    EXPECT_FALSE(readFixedFields("   100   2x0", 6, 0, values));
}

}  // namespace
}  // namespace korvel
