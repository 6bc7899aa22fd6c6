#include "surface/CavityEdgeList.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace korvel {
namespace {

// The rule as a plain list: search from the first entry, remove the first
// equal entry (closing up the list) or append.
std::vector<Edge> plainList(const std::vector<Edge>& toggles) {
    std::vector<Edge> list;
    for (const Edge& e : toggles) {
        const auto found = std::find(list.begin(), list.end(), e);
        if (found != list.end()) {
            list.erase(found);
        } else {
            list.push_back(e);
        }
    }
    return list;
}

std::vector<Edge> hashed(CavityEdgeList& edges, const std::vector<Edge>& toggles, int hint) {
    edges.clear(hint);
    for (const Edge& e : toggles)
        edges.toggle(e.a, e.b);
    std::vector<Edge> out(toggles.size() + 1);
    out.resize(edges.copyTo(out.data()));
    return out;
}

TEST(CavityEdgeListTest, PairingRuleAndOrder) {
    struct Case {
        const char* name;
        std::vector<Edge> toggles;
        std::vector<Edge> listed;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one triangle", {{1, 2}, {1, 3}, {2, 3}}, {{1, 2}, {1, 3}, {2, 3}}},
        {"a shared edge cancels, the others keep their order",
         {{1, 2}, {1, 3}, {2, 3}, {2, 3}, {2, 4}, {3, 4}},
         {{1, 2}, {1, 3}, {2, 4}, {3, 4}}},
        {"a cancelled edge met again goes to the end",
         {{1, 2}, {1, 3}, {1, 2}, {2, 5}, {1, 2}},
         {{1, 3}, {2, 5}, {1, 2}}},
        {"met four times it is gone", {{4, 9}, {4, 9}, {1, 2}, {4, 9}, {4, 9}}, {{1, 2}}},
        {"the same numbers in the other order are another edge",
         {{1, 2}, {2, 1}, {1, 2}},
         {{2, 1}}},
    };
    CavityEdgeList edges(16);
    for (const Case& c : cases) {
        EXPECT_EQ(hashed(edges, c.toggles, static_cast<int>(c.toggles.size())), c.listed) << c.name;
        EXPECT_EQ(plainList(c.toggles), c.listed) << c.name;
    }
}

// Random toggles over few vertices (so that edges recur many times), with
// wrong size hints and far more toggles than the capacity: always the plain
// list's result. The list is reused throughout, so no clear() may leave
// anything behind.
TEST(CavityEdgeListTest, MatchesThePlainListBeyondCapacityAndHint) {
    std::mt19937 rng(7);
    CavityEdgeList edges(8);
    for (int round = 0; round < 3000; ++round) {
        const int vertices = 2 + static_cast<int>(rng() % 40);
        const int count = static_cast<int>(rng() % (round % 10 == 0 ? 2000 : 60));
        std::vector<Edge> toggles;
        for (int k = 0; k < count; ++k) {
            const int a = 1 + static_cast<int>(rng() % vertices);
            const int b = 1 + static_cast<int>(rng() % vertices);
            toggles.push_back({a, b});
        }
        const int hint = static_cast<int>(rng() % 3 == 0 ? 0 : rng() % (2 * count + 1));
        ASSERT_EQ(hashed(edges, toggles, hint), plainList(toggles)) << "round " << round;
    }
}

// Pairing every toggle with every other: the plain list's edges and owners
// wherever no edge is toggled more than twice, NOT_PAIRED otherwise and for
// vertex numbers a 32-bit key cannot hold.
TEST(CavityEdgeListTest, PairingAgreesWithThePlainListOrDeclines) {
    std::mt19937 rng(11);
    int paired = 0;
    for (int round = 0; round < 20000; ++round) {
        const int vertices = 2 + static_cast<int>(rng() % 12);
        const int count = static_cast<int>(rng() % (MAX_PAIRED_TOGGLES + 1));
        std::vector<Edge> toggles;
        std::vector<std::int32_t> owners;
        for (int k = 0; k < count; ++k) {
            const int a = 1 + static_cast<int>(rng() % vertices);
            const int b = 1 + static_cast<int>(rng() % vertices);
            toggles.push_back({a, b});
            owners.push_back(1 + k / 3);
        }
        int mostTimes = 0;
        for (const Edge& e : toggles)
            mostTimes = std::max(mostTimes,
                                 static_cast<int>(std::count(toggles.begin(), toggles.end(), e)));
        std::vector<Edge> out(toggles.size() + 1);
        std::vector<std::int32_t> outOwners(toggles.size() + 1);
        const std::ptrdiff_t listed =
            pairEdges(toggles.data(), owners.data(), count, out.data(), outOwners.data());
        if (mostTimes > 2) {
            ASSERT_EQ(listed, NOT_PAIRED) << "round " << round;
            continue;
        }
        ASSERT_NE(listed, NOT_PAIRED) << "round " << round;
        ++paired;
        out.resize(static_cast<std::size_t>(listed));
        ASSERT_EQ(out, plainList(toggles)) << "round " << round;
        // Each listed edge keeps the owner of its toggle.
        for (std::ptrdiff_t i = 0; i < listed; ++i) {
            const auto at = std::find(toggles.begin(), toggles.end(), out[i]) - toggles.begin();
            ASSERT_EQ(outOwners[i], owners[at]) << "round " << round;
        }
    }
    EXPECT_GT(paired, 1000);

    const Edge wide[] = {{1, 2}, {2, 70000}, {1, 2}};
    const std::int32_t wideOwners[] = {1, 1, 1};
    Edge out[3];
    std::int32_t outOwners[3];
    EXPECT_EQ(pairEdges(wide, wideOwners, 3, out, outOwners), NOT_PAIRED);
    EXPECT_EQ(pairEdges(wide, wideOwners, MAX_PAIRED_TOGGLES + 1, out, outOwners), NOT_PAIRED);
}

}  // namespace
}  // namespace korvel
