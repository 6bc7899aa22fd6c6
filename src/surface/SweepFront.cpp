#include "surface/SweepFront.hpp"

#include "common/ScalarLanes.hpp"
#include "common/Sse2Lanes.hpp"
#include "surface/SweepFrontAvx2.hpp"
#include "surface/SweepFrontBody.hpp"

namespace korvel {
namespace {

// Index of a slot whose circle is not held.
constexpr std::int32_t NOT_HELD = -1;

// Room past the last member for the widest form of the tests (four lanes).
constexpr int ROOM = 4;

}  // namespace

SweepFront::SweepFront(SurfaceLanes laneSet)
    : centreX_(MAX_TRIANGLES + ROOM, 0.0),
      centreY_(MAX_TRIANGLES + ROOM, 0.0),
      radiusSquared_(MAX_TRIANGLES + ROOM, 0.0),
      band_(MAX_TRIANGLES + ROOM, 0.0),
      slot_(MAX_TRIANGLES + ROOM, 0),
      index_(MAX_TRIANGLES + 1, NOT_HELD),
      found_(MAX_TRIANGLES + ROOM, 0),
      passed_(MAX_TRIANGLES + ROOM, 0),
      laneSet_(surfaceLanesAvailable(laneSet) ? laneSet : widestSurfaceLanes()) {}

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

// Every member is tested on the front's instruction set, without a branch on
// the outcome (SweepFrontBody.hpp); then the slots found are listed and the
// members given up removed.
int SweepFront::scan(const PointsAhead& ahead, double x, double y,
                     std::vector<std::int32_t>& inside, bool& close) {
    const double box[4] = {ahead.xmin, ahead.xmax, ahead.ymin, ahead.ymax};
    int passedCount = 0;
    int foundCount = 0;
    switch (laneSet_) {
        case SurfaceLanes::AVX2:
            foundCount = scanAvx2(centreX_.data(), centreY_.data(), radiusSquared_.data(),
                                  band_.data(), count_, box, x, y, found_.data(), passed_.data(),
                                  passedCount, close);
            break;
        case SurfaceLanes::SSE2:
            foundCount = scanLanes<lanes::Sse2Lanes>(
                centreX_.data(), centreY_.data(), radiusSquared_.data(), band_.data(), count_, box,
                x, y, found_.data(), passed_.data(), passedCount, close);
            break;
        case SurfaceLanes::SCALAR:
            foundCount = scanLanes<lanes::ScalarLanes>(
                centreX_.data(), centreY_.data(), radiusSquared_.data(), band_.data(), count_, box,
                x, y, found_.data(), passed_.data(), passedCount, close);
            break;
    }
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
    int foundCount = 0;
    switch (laneSet_) {
        case SurfaceLanes::AVX2:
            foundCount = findInsideAvx2(centreX_.data(), centreY_.data(), radiusSquared_.data(),
                                        band_.data(), count_, x, y, found, close);
            break;
        case SurfaceLanes::SSE2:
            foundCount = findInsideLanes<lanes::Sse2Lanes>(centreX_.data(), centreY_.data(),
                                                           radiusSquared_.data(), band_.data(),
                                                           count_, x, y, found, close);
            break;
        case SurfaceLanes::SCALAR:
            foundCount = findInsideLanes<lanes::ScalarLanes>(centreX_.data(), centreY_.data(),
                                                             radiusSquared_.data(), band_.data(),
                                                             count_, x, y, found, close);
            break;
    }
    for (int k = 0; k < foundCount; ++k)
        inside.push_back(slot_[found[k]]);
    return count_;
}

}  // namespace korvel
