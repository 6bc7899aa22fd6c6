#include "batch/StationCount.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/StringLineSource.hpp"

namespace korvel {
namespace {

std::string gridRows(int n) {
    std::string rows;
    for (int k = 0; k < n; ++k)
        rows += "   300   300   300   300   300   300   300   300   300   300   300   300\r\n";
    return rows;
}

std::int64_t count(const std::string& text) {
    StringLineSource file(text);
    return countStations(file);
}

TEST(StationCount, CountsAsTheRunReads) {
    const std::string plain = "A\r\n1 2 3 700 1 1\r\n0 0 0\r\n";
    const std::string type1 = "B\r\n1 2 3 700 1 1\r\n1 0 0\r\n" + gridRows(12);
    const std::string type2 = "C\r\n1 2 3 700 1 1\r\n2 0 0\r\n" + gridRows(32);
    EXPECT_EQ(count(""), 0);
    EXPECT_EQ(count(plain), 1);
    // Grid rows are not taken for stations.
    EXPECT_EQ(count(type1 + plain + type2 + plain), 4);
    // A station cut short after its identification is the end of the file, as in a run.
    EXPECT_EQ(count(plain + "D\r\n"), 1);
}

TEST(StationCount, TheStationThatStopsTheRunIsTheLast) {
    const std::string plain = "A\r\n1 2 3 700 1 1\r\n0 0 0\r\n";
    // A letter in a header value: the run stops at station 3.
    EXPECT_EQ(count(plain + plain + "X\r\n1 2 3O 700 1 1\r\n0 0 0\r\n" + plain), 3);
    // A grid type the run rejects: its grid rows could not be told apart.
    EXPECT_EQ(count(plain + "X\r\n1 2 3 700 1 1\r\n7 0 0\r\n" + plain), 2);
    // A grid cut short.
    EXPECT_EQ(count(plain + "X\r\n1 2 3 700 1 1\r\n1 0 0\r\n" + gridRows(5)), 2);
}

}  // namespace
}  // namespace korvel
