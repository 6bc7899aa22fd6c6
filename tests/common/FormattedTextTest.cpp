#include "common/FormattedText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

TEST(FormattedText, TextsOfAnyLength) {
    EXPECT_EQ(formattedText("%.3f", 300.0), "300.000");
    EXPECT_EQ(formattedText("%s", ""), "");
    // 1e300 with three decimals: 301 digits, the point and three zeros.
    const std::string large = formattedText("%.3f", 1e300);
    EXPECT_EQ(large.size(), 305u);
    EXPECT_EQ(large.substr(0, 17), "10000000000000000");
    EXPECT_EQ(large.substr(large.size() - 4), ".000");
    // Exactly at and just past the first attempt's 63 characters.
    const std::string a63(63, 'a');
    EXPECT_EQ(formattedText("%s", a63.c_str()), a63);
    EXPECT_EQ(formattedText("%s!", a63.c_str()), a63 + "!");
}

}  // namespace
}  // namespace korvel
