#include "surface/SweepFront.hpp"

#include "surface/SweepFrontAvx2.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvel {
namespace {

// Index of a slot whose circle is not held.
constexpr std::int32_t NOT_HELD = -1;

// The scan tests members two at a time; the arrays have room for a pair that
// reaches one place past the last member.
constexpr int BLOCK = 2;
// Room past the last member for the four-at-a-time form of find.
constexpr int ROOM = 4;

// The outcome for the members i and i + 1: bit 0 for the first, bit 1 for the
// second.
struct PairTest {
    unsigned inside = 0;   // the circle contains the point or passes through it
    unsigned givenUp = 0;  // no point in the box ahead can fall in the circle
    unsigned close = 0;    // the point lies within the circle's band
};

// Both tests for the members i and i + 1 of the arrays of centres, squared
// radii and bands. Containment is testCircle: r = radiusSquared - dx * dx,
// then r - dy * dy, both at least -band (for an r that is not a number both
// say outside), and close when the second is at most band too. A circle is given up when the same
// test fails at the point of `ahead` nearest its centre and the circle does not contain (x, y). The
// SSE2 form does the IEEE double operations of the scalar form two lanes at a time, so both decide
// alike; defining KORVEL_SCALAR_SWEEP builds the scalar form on SSE2 machines too (to test it).
PairTest testPair(const double* centreXs, const double* centreYs, const double* radiusSquareds,
                  const double* bands, int i, const PointsAhead& ahead, double x, double y) {
#if defined(__SSE2__) && !defined(KORVEL_SCALAR_SWEEP)
    const __m128d band = _mm_loadu_pd(&bands[i]);
    const __m128d floor = _mm_sub_pd(_mm_setzero_pd(), band);
    const __m128d centreX = _mm_loadu_pd(&centreXs[i]);
    const __m128d centreY = _mm_loadu_pd(&centreYs[i]);
    const __m128d radiusSquared = _mm_loadu_pd(&radiusSquareds[i]);
    const __m128d dx = _mm_sub_pd(_mm_set1_pd(x), centreX);
    const __m128d r = _mm_sub_pd(radiusSquared, _mm_mul_pd(dx, dx));
    const __m128d dy = _mm_sub_pd(_mm_set1_pd(y), centreY);
    const __m128d ry = _mm_sub_pd(r, _mm_mul_pd(dy, dy));
    const __m128d nearestX =
        _mm_min_pd(_mm_max_pd(centreX, _mm_set1_pd(ahead.xmin)), _mm_set1_pd(ahead.xmax));
    const __m128d nearestY =
        _mm_min_pd(_mm_max_pd(centreY, _mm_set1_pd(ahead.ymin)), _mm_set1_pd(ahead.ymax));
    const __m128d nearDx = _mm_sub_pd(nearestX, centreX);
    const __m128d nearR = _mm_sub_pd(radiusSquared, _mm_mul_pd(nearDx, nearDx));
    const __m128d nearDy = _mm_sub_pd(nearestY, centreY);
    const __m128d nearRy = _mm_sub_pd(nearR, _mm_mul_pd(nearDy, nearDy));
    const __m128d inside = _mm_and_pd(_mm_cmpge_pd(r, floor), _mm_cmpge_pd(ry, floor));
    const __m128d reachable = _mm_and_pd(_mm_cmpge_pd(nearR, floor), _mm_cmpge_pd(nearRy, floor));
    const __m128d close = _mm_and_pd(inside, _mm_cmple_pd(ry, band));
    const auto insideBits = static_cast<unsigned>(_mm_movemask_pd(inside));
    const auto keptBits = static_cast<unsigned>(_mm_movemask_pd(_mm_or_pd(inside, reachable)));
    const auto closeBits = static_cast<unsigned>(_mm_movemask_pd(close));
    return {insideBits, ~keptBits & 3U, closeBits};
#else
    PairTest outcome;
    for (int lane = 0; lane < BLOCK; ++lane) {
        const double centreX = centreXs[i + lane];
        const double centreY = centreYs[i + lane];
        const double radiusSquared = radiusSquareds[i + lane];
        const double band = bands[i + lane];
        const double floor = 0.0 - band;
        const double dx = x - centreX;
        const double r = radiusSquared - dx * dx;
        const double dy = y - centreY;
        const double ry = r - dy * dy;
        // Clamped with the operand order of the SSE2 maximum and minimum, so
        // that a centre that is not a number is clamped alike (its distances
        // are not numbers either way, and it is given up).
        double nearestX = centreX > ahead.xmin ? centreX : ahead.xmin;
        nearestX = nearestX < ahead.xmax ? nearestX : ahead.xmax;
        double nearestY = centreY > ahead.ymin ? centreY : ahead.ymin;
        nearestY = nearestY < ahead.ymax ? nearestY : ahead.ymax;
        const double nearDx = nearestX - centreX;
        const double nearR = radiusSquared - nearDx * nearDx;
        const double nearDy = nearestY - centreY;
        const double nearRy = nearR - nearDy * nearDy;
        const bool inside = r >= floor && ry >= floor;
        const bool reachable = nearR >= floor && nearRy >= floor;
        const bool close = inside && ry <= band;
        outcome.inside |= (inside ? 1U : 0U) << lane;
        outcome.givenUp |= (inside || reachable ? 0U : 1U) << lane;
        outcome.close |= (close ? 1U : 0U) << lane;
    }
    return outcome;
#endif
}

// Containment alone for the members i and i + 1 (bit 0 and bit 1), decided
// as testPair decides it: the same operations on the same values.
PairTest testPairInside(const double* centreXs, const double* centreYs,
                        const double* radiusSquareds, const double* bands, int i, double x,
                        double y) {
#if defined(__SSE2__) && !defined(KORVEL_SCALAR_SWEEP)
    const __m128d band = _mm_loadu_pd(&bands[i]);
    const __m128d floor = _mm_sub_pd(_mm_setzero_pd(), band);
    const __m128d dx = _mm_sub_pd(_mm_set1_pd(x), _mm_loadu_pd(&centreXs[i]));
    const __m128d r = _mm_sub_pd(_mm_loadu_pd(&radiusSquareds[i]), _mm_mul_pd(dx, dx));
    const __m128d dy = _mm_sub_pd(_mm_set1_pd(y), _mm_loadu_pd(&centreYs[i]));
    const __m128d ry = _mm_sub_pd(r, _mm_mul_pd(dy, dy));
    const __m128d inside = _mm_and_pd(_mm_cmpge_pd(r, floor), _mm_cmpge_pd(ry, floor));
    const __m128d close = _mm_and_pd(inside, _mm_cmple_pd(ry, band));
    return {static_cast<unsigned>(_mm_movemask_pd(inside)), 0U,
            static_cast<unsigned>(_mm_movemask_pd(close))};
#else
    PairTest outcome;
    for (int lane = 0; lane < BLOCK; ++lane) {
        const double band = bands[i + lane];
        const double floor = 0.0 - band;
        const double dx = x - centreXs[i + lane];
        const double r = radiusSquareds[i + lane] - dx * dx;
        const double dy = y - centreYs[i + lane];
        const double ry = r - dy * dy;
        const bool inside = r >= floor && ry >= floor;
        const bool close = inside && ry <= band;
        outcome.inside |= (inside ? 1U : 0U) << lane;
        outcome.close |= (close ? 1U : 0U) << lane;
    }
    return outcome;
#endif
}

}  // namespace

SweepFront::SweepFront(bool allowAvx2)
    : centreX_(MAX_TRIANGLES + ROOM, 0.0),
      centreY_(MAX_TRIANGLES + ROOM, 0.0),
      radiusSquared_(MAX_TRIANGLES + ROOM, 0.0),
      band_(MAX_TRIANGLES + ROOM, 0.0),
      slot_(MAX_TRIANGLES + ROOM, 0),
      index_(MAX_TRIANGLES + 1, NOT_HELD),
      found_(MAX_TRIANGLES + ROOM, 0),
      passed_(MAX_TRIANGLES + ROOM, 0),
      avx2_(allowAvx2 && sweepAvx2Available()) {}

void SweepFront::clear() {
    for (int i = 0; i < count_; ++i)
        index_[slot_[i]] = NOT_HELD;
    count_ = 0;
}

void SweepFront::add(std::int32_t slot, const Circumcircle& circle, double band) {
    centreX_[count_] = circle.centreX;
    centreY_[count_] = circle.centreY;
    radiusSquared_[count_] = circle.radiusSquared;
    band_[count_] = band;
    slot_[count_] = slot;
    index_[slot] = count_;
    ++count_;
}

void SweepFront::set(std::int32_t slot, const Circumcircle& circle, double band) {
    const std::int32_t index = index_[slot];
    if (index == NOT_HELD) {
        add(slot, circle, band);
        return;
    }
    centreX_[index] = circle.centreX;
    centreY_[index] = circle.centreY;
    radiusSquared_[index] = circle.radiusSquared;
    band_[index] = band;
}

// The last member takes the place of the removed one.
void SweepFront::removeAt(int index) {
    index_[slot_[index]] = NOT_HELD;
    --count_;
    if (index != count_) {
        centreX_[index] = centreX_[count_];
        centreY_[index] = centreY_[count_];
        radiusSquared_[index] = radiusSquared_[count_];
        band_[index] = band_[count_];
        slot_[index] = slot_[count_];
        index_[slot_[index]] = index;
    }
}

// All members are tested without a branch on the outcome, and the members
// found are listed without one too: near the sweep line about half of the
// circles pass the x term, so a branch on it would be mispredicted half the
// time.
int SweepFront::scan(const PointsAhead& ahead, double x, double y,
                     std::vector<std::int32_t>& inside, bool& close) {
    std::int32_t* const found = found_.data();
    std::int32_t* const passed = passed_.data();
    int foundCount = 0;
    int passedCount = 0;
    if (avx2_) {
        const double box[4] = {ahead.xmin, ahead.xmax, ahead.ymin, ahead.ymax};
        foundCount = scanAvx2(centreX_.data(), centreY_.data(), radiusSquared_.data(), band_.data(),
                              count_, box, x, y, found, passed, passedCount, close);
        return listAndGiveUp(foundCount, passedCount, inside);
    }
    unsigned anyClose = 0;
    for (int i = 0; i < count_; i += BLOCK) {
        // The last pair may reach one place past the members.
        const unsigned members = count_ - i > 1 ? 3U : 1U;
        const PairTest outcome = testPair(centreX_.data(), centreY_.data(), radiusSquared_.data(),
                                          band_.data(), i, ahead, x, y);
        anyClose |= outcome.close & members;
        const unsigned in = outcome.inside & members;
        const unsigned up = outcome.givenUp & members;
        found[foundCount] = i;
        foundCount += static_cast<int>(in & 1U);
        found[foundCount] = i + 1;
        foundCount += static_cast<int>(in >> 1);
        passed[passedCount] = i;
        passedCount += static_cast<int>(up & 1U);
        passed[passedCount] = i + 1;
        passedCount += static_cast<int>(up >> 1);
    }
    close = anyClose != 0;
    return listAndGiveUp(foundCount, passedCount, inside);
}

// The slots of the members found, then the members given up removed; returns
// the number of members the scan tested.
int SweepFront::listAndGiveUp(int foundCount, int passedCount, std::vector<std::int32_t>& inside) {
    const int tested = count_;
    for (int k = 0; k < foundCount; ++k)
        inside.push_back(slot_[found_[k]]);
    // From the highest index down, so that the member moved into each freed
    // place is one that stays.
    for (int k = passedCount - 1; k >= 0; --k)
        removeAt(passed_[k]);
    return tested;
}

// The containment half of scan, with its listing of the members found.
int SweepFront::find(double x, double y, std::vector<std::int32_t>& inside, bool& close) const {
    std::int32_t* const found = found_.data();
    if (avx2_) {
        const int foundCount =
            findInsideAvx2(centreX_.data(), centreY_.data(), radiusSquared_.data(), band_.data(),
                           count_, x, y, found, close);
        for (int k = 0; k < foundCount; ++k)
            inside.push_back(slot_[found[k]]);
        return count_;
    }
    int foundCount = 0;
    unsigned anyClose = 0;
    for (int i = 0; i < count_; i += BLOCK) {
        const unsigned members = count_ - i > 1 ? 3U : 1U;
        const PairTest outcome = testPairInside(centreX_.data(), centreY_.data(),
                                                radiusSquared_.data(), band_.data(), i, x, y);
        anyClose |= outcome.close & members;
        const unsigned in = outcome.inside & members;
        found[foundCount] = i;
        foundCount += static_cast<int>(in & 1U);
        found[foundCount] = i + 1;
        foundCount += static_cast<int>(in >> 1);
    }
    close = anyClose != 0;
    for (int k = 0; k < foundCount; ++k)
        inside.push_back(slot_[found[k]]);
    return count_;
}

}  // namespace korvel
