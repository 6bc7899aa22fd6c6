// The prisms of one triangle of terrain: rock between the station level and
// the terrain surface, and water of its own density between the sea floor and
// sea level wherever the surface lies below sea level. Shared by every
// terrain model that builds its surface from triangles.
#pragma once

#include <cstddef>
#include <vector>

#include "gravity/PrismKernel.hpp"
#include "gravity/PrismOptions.hpp"

namespace korvel {

// A prism attraction (km) times a density (g/cm3) times this is an attraction
// in mGal (nominal 6.67, the held single-precision value).
inline constexpr double GRAVITY_FACTOR = 6.670000076293945;

// One triangle in plan, x and y in km relative to the station, z absolute
// elevations in km, vertices in the order of their vertex numbers.
struct PlanTriangle {
    double x[3];
    double y[3];
    double z[3];
};

// The prisms of a triangle, each with the plan of `t` and the heights `z`
// relative to the station level: evaluated at once when they are not batched,
// otherwise added to the batch and evaluated with the station's other prisms.
class StationPrisms {
  public:
    // The prisms go into `batch` (emptied first) when batched.
    StationPrisms(const PrismOptions& options, PrismBatch& batch)
        : batched_(options.batchPrisms), path_(options.kernelPath), batch_(batch) {
        batch_.clear();
    }

    // Prisms are numbered from 0 in the order they are added.
    void add(const PlanTriangle& t, const double z[3]) {
        if (batched_)
            batch_.add(t.x, t.y, z);
        else
            values_.push_back(prismAttraction(t.x, t.y, z));
    }

    // Room for `count` prisms without growing.
    void reserve(std::size_t count) {
        batch_.reserve(count);
        values_.reserve(count);
    }
    // Evaluates the batch; afterwards value(n) is the attraction of prism n.
    void evaluate() {
        if (batched_)
            batch_.evaluate(values_, path_);
    }
    // Removes all prisms; the next one added is number 0 again.
    void clear() {
        batch_.clear();
        values_.clear();
    }
    double value(std::size_t prism) const { return values_[prism]; }

  private:
    bool batched_;
    KernelPath path_;
    PrismBatch& batch_;
    std::vector<double> values_;
};

// Heights of the triangle's vertices relative to the station level.
struct Heights {
    double z[3];
};

Heights relativeHeights(const PlanTriangle& t, double stationLevel);

// How a near-field triangle's prisms combine: rock density between the
// station level and the terrain surface, less the water density wherever the
// space between the sea floor and sea level is water. A water body's
// attraction is the prism down to the sea floor less the prism down to sea
// level over the same plan.
enum class NearFieldForm {
    Land,             // the triangle's prism
    UnderWater,       // the triangle's prism, and the sea-level prism of the triangle
    SubmergedCorner,  // the triangle's prism; the corner B's prism and sea-level prism
    EmergentCorner,   // the triangle's; B's; the triangle's at sea level; B's at sea level
};

// The prisms of one near-field triangle (seaVertexCount of its vertices below
// sea level, a vertex exactly at sea level being dry), added to `prisms` in
// the order its combination takes them; returns the form.
NearFieldForm addNearFieldPrisms(const PlanTriangle& t, int seaVertexCount, double stationLevel,
                                 StationPrisms& prisms);

// The same on a curved Earth: `t` in plan (x, y) with its vertices'
// elevations above sea level (z, which decide where the sea lies), `top` the
// heights of the terrain surface and `sea` those of sea level above the
// station level at its vertices (the surfaces follow the Earth, so they are
// not t.z less one level). Where sea level cuts the triangle, the cut's
// heights are interpolated along the edges as its plan position is. The
// prisms in the order and the form of addNearFieldPrisms.
NearFieldForm addCurvedNearFieldPrisms(const PlanTriangle& t, const double top[3],
                                       const double sea[3], int seaVertexCount,
                                       StationPrisms& prisms);

// The near-field contribution of one triangle, mGal, from the values p of its
// prisms in the order addNearFieldPrisms gave them; rock density rho and
// water density rhoW in g/cm3.
double nearField(NearFieldForm form, const double* p, double rho, double rhoW);

// Prisms per near-field form.
int prismCount(NearFieldForm form);

}  // namespace korvel
