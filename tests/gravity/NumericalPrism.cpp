#include "tests/gravity/NumericalPrism.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace korvel::test {

namespace {

// Gauss-Legendre rule of ORDER points on [-1, 1], its nodes found by Newton's
// iteration on the Legendre polynomial.
constexpr int ORDER = 10;

template <class Real>
struct GaussLegendreRule {
    std::array<Real, ORDER> node{};
    std::array<Real, ORDER> weight{};

    GaussLegendreRule() {
        for (int i = 0; i < (ORDER + 1) / 2; ++i) {
            Real z = std::cos(std::numbers::pi_v<Real> * (i + Real(0.75)) / (ORDER + Real(0.5)));
            Real derivative = 0;
            for (int iteration = 0; iteration < 100; ++iteration) {
                Real p1 = 1;
                Real p2 = 0;
                for (int j = 1; j <= ORDER; ++j) {
                    const Real p3 = p2;
                    p2 = p1;
                    p1 = ((Real(2) * j - 1) * z * p2 - (j - Real(1)) * p3) / j;
                }
                derivative = ORDER * (z * p1 - p2) / (z * z - 1);
                const Real previous = z;
                z = previous - p1 / derivative;
                if (std::fabs(z - previous) < std::numeric_limits<Real>::epsilon())
                    break;
            }
            node[i] = -z;
            node[ORDER - 1 - i] = z;
            weight[i] = weight[ORDER - 1 - i] = 2 / ((1 - z * z) * derivative * derivative);
        }
    }
};

template <class Real>
const GaussLegendreRule<Real>& rule() {
    static const GaussLegendreRule<Real> instance;
    return instance;
}

template <class Real, class F>
Real panel(const F& f, Real lo, Real hi) {
    const Real mid = (lo + hi) / 2;
    const Real half = (hi - lo) / 2;
    Real sum = 0;
    for (int i = 0; i < ORDER; ++i)
        sum += rule<Real>().weight[i] * f(mid + half * rule<Real>().node[i]);
    return sum * half;
}

// Bisects until the two halves agree with the whole panel, to the relative
// tolerance or to the absolute one (which stops the bisection where the
// integrand is no more than rounding noise, as along a ray on which the face
// meets the station level).
template <class Real, class F>
Real adaptive(const F& f, Real lo, Real hi, Real whole, Real relTol, Real absTol, int depth) {
    constexpr int MAX_DEPTH = 30;
    const Real mid = (lo + hi) / 2;
    const Real left = panel(f, lo, mid);
    const Real right = panel(f, mid, hi);
    const Real sum = left + right;
    if (depth >= MAX_DEPTH ||
        std::fabs(sum - whole) <= std::fmax(relTol * std::fabs(sum), absTol)) {
        return sum;
    }
    return adaptive(f, lo, mid, left, relTol, absTol / 2, depth + 1) +
           adaptive(f, mid, hi, right, relTol, absTol / 2, depth + 1);
}

template <class Real, class F>
Real integrate(const F& f, Real lo, Real hi, Real relTol, Real absTol) {
    return adaptive(f, lo, hi, panel(f, lo, hi), relTol, absTol, 0);
}

template <class Real>
struct Point {
    Real x, y;
};

template <class Real>
Real cross(Point<Real> p, Point<Real> q) {
    return p.x * q.y - p.y * q.x;
}

// The plane through the three vertices, from the normal of two edge vectors.
template <class Real>
struct Plane {
    Real x0, y0, z0, nx, ny, nz;
    Real height(Real x, Real y) const { return z0 - (nx * (x - x0) + ny * (y - y0)) / nz; }
};

// Relative tolerances of the inner and outer integrals, and the absolute ones
// as fractions of a first estimate of the whole.
template <class Real>
struct Tolerances {
    Real innerRel, outerRel, innerAbs, outerAbs;
};

// The integral over the triangle (apex, b, c), mapped from the unit square by
// p = apex + u*((b - apex) + v*(c - b)) with Jacobian u*|cross|: the factor u
// cancels a 1/r singularity at the apex. The integrand is written
// h^2 / (r*R*(R + r)), R = sqrt(r^2 + h^2), which equals 1/r - 1/R without the
// cancellation of the difference.
template <class Real>
Real triangleIntegral(Point<Real> apex, Point<Real> b, Point<Real> c, const Plane<Real>& plane,
                      const Tolerances<Real>& tolerances) {
    const Point<Real> ab{b.x - apex.x, b.y - apex.y};
    const Point<Real> bc{c.x - b.x, c.y - b.y};
    const Real jacobian = std::fabs(cross(ab, Point<Real>{c.x - apex.x, c.y - apex.y}));
    auto integrand = [&](Real u, Real v) {
        const Real x = apex.x + u * (ab.x + v * bc.x);
        const Real y = apex.y + u * (ab.y + v * bc.y);
        const Real r = std::sqrt(x * x + y * y);
        const Real h = plane.height(x, y);
        const Real R = std::sqrt(r * r + h * h);
        return u * (h * h) / (r * R * (R + r));
    };
    // A first estimate on one panel in each direction sets the absolute
    // tolerances; the inner integrals average to the same magnitude.
    auto rough = [&](Real v) {
        return panel([&](Real u) { return integrand(u, v); }, Real(0), Real(1));
    };
    const Real scale = std::fabs(panel(rough, Real(0), Real(1)));
    auto inner = [&](Real v) {
        return integrate([&](Real u) { return integrand(u, v); }, Real(0), Real(1),
                         tolerances.innerRel, tolerances.innerAbs * scale);
    };
    return jacobian *
           integrate(inner, Real(0), Real(1), tolerances.outerRel, tolerances.outerAbs * scale);
}

template <class Real>
Real prismIntegral(const double xd[3], const double yd[3], const double zd[3],
                   const Tolerances<Real>& tolerances) {
    const Real x[3] = {xd[0], xd[1], xd[2]};
    const Real y[3] = {yd[0], yd[1], yd[2]};
    const Real z[3] = {zd[0], zd[1], zd[2]};
    const Point<Real> p[3] = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}};
    const Real ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
    const Real vx = x[2] - x[0], vy = y[2] - y[0], vz = z[2] - z[0];
    const Plane<Real> plane{
        x[0], y[0], z[0], uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};

    // Twice the signed areas of the triangles (station, vertex i, vertex i + 1).
    Real w[3];
    Real d = 0;
    for (int i = 0; i < 3; ++i) {
        w[i] = cross(p[i], p[(i + 1) % 3]);
        d += w[i];
    }
    const Real negligible = Real(1e-13) * std::fabs(d);
    bool stationInside = true;
    for (Real wi : w) {
        if (std::fabs(wi) > negligible && (wi > 0) != (d > 0))
            stationInside = false;
    }

    if (stationInside) {
        // The station is inside, on an edge or at a vertex: split into the
        // triangles with the station as apex, leaving out those of no area.
        Real total = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(w[i]) > negligible) {
                total +=
                    triangleIntegral(Point<Real>{0, 0}, p[i], p[(i + 1) % 3], plane, tolerances);
            }
        }
        return total;
    }
    // Outside: no singularity; the vertex nearest the station as apex gives
    // the finest sampling where the integrand is largest.
    int nearest = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::hypot(p[i].x, p[i].y) < std::hypot(p[nearest].x, p[nearest].y))
            nearest = i;
    }
    return triangleIntegral(p[nearest], p[(nearest + 1) % 3], p[(nearest + 2) % 3], plane,
                            tolerances);
}

}  // namespace

double numericalPrismIntegral(const double x[3], const double y[3], const double z[3]) {
    return prismIntegral<double>(x, y, z, {1e-13, 1e-12, 1e-15, 1e-14});
}

long double extendedPrismIntegral(const double x[3], const double y[3], const double z[3]) {
    return prismIntegral<long double>(x, y, z, {1e-15L, 1e-14L, 1e-17L, 1e-16L});
}

double numericalLineIntegral(const std::function<double(double)>& f, double lo, double hi) {
    const double scale = std::fabs(panel(f, lo, hi));
    return integrate(f, lo, hi, 1e-14, 1e-16 * scale);
}

}  // namespace korvel::test
