// The sweep front's circle tests over a lane set's width of members at a
// time (CircleLanes.hpp): the bodies of SweepFront::find and SweepFront::scan,
// instantiated in SweepFront.cpp and, with AVX2, in SweepFrontAvx2.cpp.
#pragma once

#include <cstdint>

#include "surface/CircleLanes.hpp"

namespace korvel {

// Writes base + k for every lane k set in laneBits, lowest first, from to[0]
// on, and returns their number; L::WIDTH places may be written whatever the
// number (the next group writes over those past it). Without a branch on the
// bits: near the sweep line about half of the circles pass the x term, so a
// branch would be mispredicted half the time.
template <class L>
int appendLanes(unsigned laneBits, std::int32_t base, std::int32_t* to) {
    if constexpr (requires { L::appendLanes(laneBits, base, to); }) {
        return L::appendLanes(laneBits, base, to);
    } else {
        int n = 0;
        for (int lane = 0; lane < L::WIDTH; ++lane) {
            to[n] = base + lane;
            n += static_cast<int>((laneBits >> lane) & 1U);
        }
        return n;
    }
}

// The lanes of members i.. that are members (i + lane < count).
template <class L>
unsigned memberLanes(int i, int count) {
    constexpr unsigned ALL = (1U << L::WIDTH) - 1U;
    const int left = count - i;
    return left >= L::WIDTH ? ALL : (1U << left) - 1U;
}

// For members 0..count - 1 of the arrays (which have room for L::WIDTH - 1
// more past the last): writes the indices of the members whose circles
// contain (x, y) within their bands (circleTestLanes) to found, ascending
// (room for count + L::WIDTH - 1), returns their number and sets anyClose to
// whether the point lay within the band of any of them.
template <class L>
int findInsideLanes(const double* centreXs, const double* centreYs, const double* radiusSquareds,
                    const double* bands, int count, double x, double y, std::int32_t* found,
                    bool& anyClose) {
    using V = typename L::V;
    const V px = L::broadcast(x);
    const V py = L::broadcast(y);
    int foundCount = 0;
    unsigned close = 0;
    for (int i = 0; i < count; i += L::WIDTH) {
        const unsigned members = memberLanes<L>(i, count);
        const CircleTestLanes<L> test =
            circleTestLanes<L>(L::load(&centreXs[i]), L::load(&centreYs[i]),
                               L::load(&radiusSquareds[i]), L::load(&bands[i]), px, py);
        close |= L::bits(test.close) & members;
        foundCount += appendLanes<L>(L::bits(test.inside) & members, i, found + foundCount);
    }
    anyClose = close != 0;
    return foundCount;
}

// findInsideLanes, and the indices of the members given up to passed
// (ascending, the same room), their number in passedCount: those whose test
// fails at the point of the box ahead = {xmin, xmax, ymin, ymax} nearest
// their centre (the centre clamped to the box; a centre that is not a number
// takes the box's bound) and that do not contain (x, y).
template <class L>
int scanLanes(const double* centreXs, const double* centreYs, const double* radiusSquareds,
              const double* bands, int count, const double (&ahead)[4], double x, double y,
              std::int32_t* found, std::int32_t* passed, int& passedCount, bool& anyClose) {
    using V = typename L::V;
    const V px = L::broadcast(x);
    const V py = L::broadcast(y);
    const V xmin = L::broadcast(ahead[0]);
    const V xmax = L::broadcast(ahead[1]);
    const V ymin = L::broadcast(ahead[2]);
    const V ymax = L::broadcast(ahead[3]);
    int foundCount = 0;
    int passedTotal = 0;
    unsigned close = 0;
    for (int i = 0; i < count; i += L::WIDTH) {
        const unsigned members = memberLanes<L>(i, count);
        const V band = L::load(&bands[i]);
        const V centreX = L::load(&centreXs[i]);
        const V centreY = L::load(&centreYs[i]);
        const V radiusSquared = L::load(&radiusSquareds[i]);
        const CircleTestLanes<L> test =
            circleTestLanes<L>(centreX, centreY, radiusSquared, band, px, py);
        const V nearestX = L::min(L::max(centreX, xmin), xmax);
        const V nearestY = L::min(L::max(centreY, ymin), ymax);
        const CircleTestLanes<L> reachable =
            circleTestLanes<L>(centreX, centreY, radiusSquared, band, nearestX, nearestY);
        const unsigned kept = L::bits(L::orMask(test.inside, reachable.inside));
        close |= L::bits(test.close) & members;
        foundCount += appendLanes<L>(L::bits(test.inside) & members, i, found + foundCount);
        passedTotal += appendLanes<L>(~kept & members, i, passed + passedTotal);
    }
    anyClose = close != 0;
    passedCount = passedTotal;
    return foundCount;
}

}  // namespace korvel
