// Vertical attraction of vertical prisms with a triangular plan and a sloping
// top, in closed form, one prism at a time or over a batch of prisms.
//
// Conventions: the station is the origin; x and y are horizontal positions
// relative to it and z heights relative to the station level, which is the
// base of the prism; all in one length unit (kilometres in this program).
// Values are per unit density and per unit gravitational constant, so they
// are lengths in that unit.
//
// The attraction of a prism is the area integral over its plan triangle of
//     1/r - 1/sqrt(r^2 + h^2),   r = sqrt(x^2 + y^2),   h = a*x + b*y + c,
// h being the height of the sloping top above or below the station level (a
// face and its mirror image below the station level give the same value, a
// face that crosses it adds both parts, the value is never negative). It is
// the integral of 1/r over the plan triangle less that of 1/R over the top
// triangle scaled to plan area, each in closed form (a logarithm per edge and
// the solid angle of the top), evaluated without cancellation in the edge
// logarithms: 6 logarithms and 1 arctangent per prism. Where the triangle is
// far from the station against its size, the two integrals nearly cancel
// (to (h/r)^2 of their size); there the integrand is smooth over the
// triangle and is integrated instead, written h^2 / (r R (r + R)) without
// the difference, by a rule on the triangle (a symmetric rule of 7, 16 or
// 19 nodes, or a product Gauss rule) whose degree follows the triangle's
// distance against its size, so that its error stays below 1e-13 of the
// value (or below the closed form's, where that is smaller).
//
// The evaluation runs on the widest instruction set of the processor that
// the build supports (AVX-512F, AVX2, or plain x86-64), with SLEEF's
// deterministic 1-ulp functions; every path gives the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gravity/PrismForm.hpp"

namespace korvel {

// The instruction set a batch is evaluated with.
enum class KernelPath {
    Automatic,  // the widest one the processor has
    Scalar,     // one prism at a time, any x86-64 processor
    Avx2,       // four prisms at a time
    Avx512,     // eight prisms at a time (AVX-512F)
};

// Whether this processor can run `path` (Automatic and Scalar always).
bool kernelPathAvailable(KernelPath path);

// The path Automatic stands for on this processor, checked once.
KernelPath automaticKernelPath();

// "scalar", "AVX2", "AVX-512"; "automatic" for Automatic.
const char* kernelPathName(KernelPath path);

// The attraction of the prism between the station level and the plane through
// the three vertices (x[i], y[i], z[i]), over the triangle of their plan
// positions; the vertices in either order. Returns a value >= 0, and exactly 0
// when all heights are exactly 0, when twice the signed plan area
// x1*y2 - x2*y1 + x2*y0 - x0*y2 + x0*y1 - x1*y0 is below the zero tolerance,
// or when the top is the station level (its coefficients a, b and c all below
// the zero tolerance). The same bits as the value of a batch.
double prismAttraction(const double x[3], const double y[3], const double z[3]);

// Prisms collected for one evaluation, in structure-of-arrays form.
class PrismBatch {
  public:
    // Removes all prisms, keeping the room.
    void clear();
    // Room for the places of `count` prisms; the groups of the forms grow as
    // prisms come.
    void reserve(std::size_t count);
    // Adds a prism (vertices as for prismAttraction) and returns its number,
    // counted from 0 since the last clear.
    std::size_t add(const double x[3], const double y[3], const double z[3]);
    std::size_t size() const { return size_; }

    // The attraction of every prism, values[n] for prism number n; `values`
    // is resized to size(). The batch is padded to whole vectors with prisms
    // of no height.
    void evaluate(std::vector<double>& values, KernelPath path = KernelPath::Automatic);

    // How a prism is evaluated: in closed form, by one of eight product rules
    // where its triangle is well away from the station, or along its far edge
    // by one of six Gauss-Legendre rules where a vertex is the station itself.
    static constexpr int FORM_COUNT = 15;

  private:
    // The prisms as added: x of vertices 0..2, then y, then z, with room for
    // a vector's padding after them; and the form of each, once evaluated.
    std::vector<double> prisms_[9];
    std::vector<prismkernel::PrismForm> forms_;
    // The prisms sorted by form, a fan's station vertex first (the order
    // around the triangle kept): the prisms of form f from groupStart_[f],
    // each group padded to whole vectors, in structure-of-arrays form; their
    // values; and per prism its place among them.
    std::vector<double> sorted_[9];
    std::vector<double> sortedValues_;
    std::vector<std::uint32_t> place_;
    std::size_t size_ = 0;
};

}  // namespace korvel
