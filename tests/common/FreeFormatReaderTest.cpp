#include "common/FreeFormatReader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "common/StringLineSource.hpp"

namespace korvel {
namespace {

TEST(FreeFormatReader, TokensOfEachKind) {
    struct RealCase {
        const char* token;
        std::optional<double> expected;
    };
    const RealCase reals[] = {
        {"1", 1.0},
        {"-2.5", -2.5},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1.5D+03", 1500.0},
        {"1.5d3", 1500.0},
        {"2E-2", 0.02},
        {"-1e0", -1.0},
        {"1e-400", 0.0},  // underflow reads as the nearest value
        // Numbers a double cannot hold are no numbers: overflow, NaN, infinity.
        {"1e999", std::nullopt},
        {"-1E309", std::nullopt},
        {"1D400", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"INF", std::nullopt},
        {"-Infinity", std::nullopt},
        {"12abc", std::nullopt},
        {".", std::nullopt},
        {"E5", std::nullopt},
        {"1.5E", std::nullopt},
        {"3*1.0", std::nullopt},
        {"/", std::nullopt},
        {"0x10", std::nullopt},
        {"1 ", std::nullopt},
    };
    for (const auto& c : reals) {
        EXPECT_EQ(parseReal(c.token), c.expected) << c.token;
    }
    struct IntCase {
        const char* token;
        std::optional<std::int32_t> expected;
    };
    const IntCase integers[] = {
        {"27", 27},
        {"-1", -1},
        {"+3", 3},
        {"2.0", 2},
        {"1.", 1},
        {"1000000000", 1000000000},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"1.5", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : integers) {
        EXPECT_EQ(parseInteger(c.token), c.expected) << c.token;
    }
}

// Decimal numbers of every length (the short ones take a shortcut) read as
// the C library reads them, to the bit: digit strings of 1 to 20 digits with
// the point anywhere or nowhere, with and without a minus sign, among them
// the usual positions and heights of an elevation file.
TEST(FreeFormatReader, DecimalsReadToTheNearestDouble) {
    std::mt19937_64 random(31);
    for (int trial = 0; trial < 200000; ++trial) {
        const int length = 1 + static_cast<int>(random() % 20);
        std::string token = random() % 3 == 0 ? "-" : "";
        const int point = static_cast<int>(random() % (length + 2)) - 1;  // -1: none
        for (int k = 0; k < length; ++k) {
            if (k == point)
                token += '.';
            token += static_cast<char>('0' + random() % 10);
        }
        if (point == length)
            token += '.';
        const auto value = parseReal(token);
        ASSERT_TRUE(value) << token;
        const double expected = std::strtod(token.c_str(), nullptr);
        ASSERT_EQ(std::signbit(*value), std::signbit(expected)) << token;
        ASSERT_EQ(*value, expected) << token;
    }
    EXPECT_TRUE(std::signbit(*parseReal("-0.000")));
}

TEST(FreeFormatReader, SeparatorsLinesAndTrailingText) {
    // Commas, blanks, tabs and line ends separate values; a read runs over
    // lines and ignores the rest of its last line; the next read starts on a
    // new line.
    StringLineSource source("1, 2\t3\r\n4\n  5 6 7 junk\n8,9\n");
    double a = 0, b = 0, c = 0;
    std::int32_t d = 0, e = 0;
    const FreeTarget first[] = {&a, &b, &c, &d, &e};
    ASSERT_EQ(readFreeFormat(source, first), ReadStatus::Ok);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(c, 3.0);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(e, 5);
    double f = 0;
    const FreeTarget second[] = {&f};
    ASSERT_EQ(readFreeFormat(source, second), ReadStatus::Ok);
    EXPECT_EQ(f, 8.0);  // 6, 7 and junk were the rest of the last line
    ASSERT_EQ(readFreeFormat(source, second), ReadStatus::EndOfFile);
}

TEST(FreeFormatReader, CommaAtALineEndAndBlankLines) {
    StringLineSource source("1,\n\n   \n,2\n");
    double a = 0, b = 0;
    const FreeTarget targets[] = {&a, &b};
    EXPECT_EQ(readFreeFormat(source, targets), ReadStatus::Failure);  // 1, <ends> , is a null value
    StringLineSource other("1,\n\n2\n");
    EXPECT_EQ(readFreeFormat(other, targets), ReadStatus::Ok);
    EXPECT_EQ(b, 2.0);
}

TEST(FreeFormatReader, FailuresAndEndOfFileKeepEarlierValues) {
    double a = -1, b = -1, c = -1;
    const FreeTarget targets[] = {&a, &b, &c};
    StringLineSource bad("7 x 9\n");
    EXPECT_EQ(readFreeFormat(bad, targets), ReadStatus::Failure);
    EXPECT_EQ(a, 7.0);
    EXPECT_EQ(b, -1.0);
    for (const char* unrepresentable : {"7 1e999 9\n", "7 nan 9\n", "7 -inf 9\n"}) {
        b = -1;
        StringLineSource source(unrepresentable);
        EXPECT_EQ(readFreeFormat(source, targets), ReadStatus::Failure) << unrepresentable;
        EXPECT_EQ(b, -1.0) << unrepresentable;
    }
    StringLineSource nulls("7,,9\n");
    EXPECT_EQ(readFreeFormat(nulls, targets), ReadStatus::Failure);
    StringLineSource leading(",7 8 9\n");
    EXPECT_EQ(readFreeFormat(leading, targets), ReadStatus::Failure);
    StringLineSource shortFile("4 5\n");
    EXPECT_EQ(readFreeFormat(shortFile, targets), ReadStatus::EndOfFile);
    EXPECT_EQ(b, 5.0);
    StringLineSource empty("");
    EXPECT_EQ(readFreeFormat(empty, targets), ReadStatus::EndOfFile);
    std::int32_t n = 0;
    const FreeTarget integer[] = {&n};
    StringLineSource fraction("1.5\n");
    EXPECT_EQ(readFreeFormat(fraction, integer), ReadStatus::Failure);
}

}  // namespace
}  // namespace korvel
