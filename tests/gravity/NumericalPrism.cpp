#include "NumericalPrism.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace korvel::testing {

namespace {

// Gauss-Legendre rule of ORDER points on [-1, 1], its nodes found by Newton's
// iteration on the Legendre polynomial.
constexpr int ORDER = 10;

struct GaussLegendreRule {
    std::array<double, ORDER> node{};
    std::array<double, ORDER> weight{};

    GaussLegendreRule() {
        for (int i = 0; i < (ORDER + 1) / 2; ++i) {
            double z = std::cos(std::numbers::pi * (i + 0.75) / (ORDER + 0.5));
            double derivative = 0.0;
            for (int iteration = 0; iteration < 100; ++iteration) {
                double p1 = 1.0;
                double p2 = 0.0;
                for (int j = 1; j <= ORDER; ++j) {
                    const double p3 = p2;
                    p2 = p1;
                    p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
                }
                derivative = ORDER * (z * p1 - p2) / (z * z - 1.0);
                const double previous = z;
                z = previous - p1 / derivative;
                if (std::fabs(z - previous) < 1e-16)
                    break;
            }
            node[i] = -z;
            node[ORDER - 1 - i] = z;
            weight[i] = weight[ORDER - 1 - i] = 2.0 / ((1.0 - z * z) * derivative * derivative);
        }
    }
};

const GaussLegendreRule& rule() {
    static const GaussLegendreRule instance;
    return instance;
}

template <class F>
double panel(const F& f, double lo, double hi) {
    const double mid = 0.5 * (lo + hi);
    const double half = 0.5 * (hi - lo);
    double sum = 0.0;
    for (int i = 0; i < ORDER; ++i)
        sum += rule().weight[i] * f(mid + half * rule().node[i]);
    return sum * half;
}

// Bisects until the two halves agree with the whole panel, to the relative
// tolerance or to the absolute one (which stops the bisection where the
// integrand is no more than rounding noise, as along a ray on which the face
// meets the station level).
template <class F>
double adaptive(const F& f, double lo, double hi, double whole, double relTol, double absTol,
                int depth) {
    constexpr int MAX_DEPTH = 30;
    const double mid = 0.5 * (lo + hi);
    const double left = panel(f, lo, mid);
    const double right = panel(f, mid, hi);
    const double sum = left + right;
    if (depth >= MAX_DEPTH ||
        std::fabs(sum - whole) <= std::fmax(relTol * std::fabs(sum), absTol)) {
        return sum;
    }
    return adaptive(f, lo, mid, left, relTol, 0.5 * absTol, depth + 1) +
           adaptive(f, mid, hi, right, relTol, 0.5 * absTol, depth + 1);
}

template <class F>
double integrate(const F& f, double lo, double hi, double relTol, double absTol) {
    return adaptive(f, lo, hi, panel(f, lo, hi), relTol, absTol, 0);
}

struct Point {
    double x, y;
};

double cross(Point p, Point q) {
    return p.x * q.y - p.y * q.x;
}

// The plane through the three vertices, from the normal of two edge vectors.
struct Plane {
    double x0, y0, z0, nx, ny, nz;
    double height(double x, double y) const { return z0 - (nx * (x - x0) + ny * (y - y0)) / nz; }
};

// The integral over the triangle (apex, b, c), mapped from the unit square by
// p = apex + u*((b - apex) + v*(c - b)) with Jacobian u*|cross|: the factor u
// cancels a 1/r singularity at the apex. The integrand is written
// h^2 / (r*R*(R + r)), R = sqrt(r^2 + h^2), which equals 1/r - 1/R without the
// cancellation of the difference.
double triangleIntegral(Point apex, Point b, Point c, const Plane& plane) {
    const Point ab{b.x - apex.x, b.y - apex.y};
    const Point bc{c.x - b.x, c.y - b.y};
    const double jacobian = std::fabs(cross(ab, Point{c.x - apex.x, c.y - apex.y}));
    auto integrand = [&](double u, double v) {
        const double x = apex.x + u * (ab.x + v * bc.x);
        const double y = apex.y + u * (ab.y + v * bc.y);
        const double r = std::sqrt(x * x + y * y);
        const double h = plane.height(x, y);
        const double R = std::sqrt(r * r + h * h);
        return u * (h * h) / (r * R * (R + r));
    };
    // A first estimate on one panel in each direction sets the absolute
    // tolerances; the inner integrals average to the same magnitude.
    auto rough = [&](double v) {
        return panel([&](double u) { return integrand(u, v); }, 0.0, 1.0);
    };
    const double scale = std::fabs(panel(rough, 0.0, 1.0));
    auto inner = [&](double v) {
        return integrate([&](double u) { return integrand(u, v); }, 0.0, 1.0, 1e-13, 1e-15 * scale);
    };
    return jacobian * integrate(inner, 0.0, 1.0, 1e-12, 1e-14 * scale);
}

}  // namespace

double numericalPrismIntegral(const double x[3], const double y[3], const double z[3]) {
    const Point p[3] = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}};
    const double ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
    const double vx = x[2] - x[0], vy = y[2] - y[0], vz = z[2] - z[0];
    const Plane plane{x[0], y[0], z[0], uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};

    // Twice the signed areas of the triangles (station, vertex i, vertex i + 1).
    double w[3];
    double d = 0.0;
    for (int i = 0; i < 3; ++i) {
        w[i] = cross(p[i], p[(i + 1) % 3]);
        d += w[i];
    }
    const double negligible = 1e-13 * std::fabs(d);
    bool stationInside = true;
    for (double wi : w) {
        if (std::fabs(wi) > negligible && (wi > 0.0) != (d > 0.0))
            stationInside = false;
    }

    if (stationInside) {
        // The station is inside, on an edge or at a vertex: split into the
        // triangles with the station as apex, leaving out those of no area.
        double total = 0.0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(w[i]) > negligible) {
                total += triangleIntegral({0.0, 0.0}, p[i], p[(i + 1) % 3], plane);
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
    return triangleIntegral(p[nearest], p[(nearest + 1) % 3], p[(nearest + 2) % 3], plane);
}

double numericalLineIntegral(const std::function<double(double)>& f, double lo, double hi) {
    const double scale = std::fabs(panel(f, lo, hi));
    return integrate(f, lo, hi, 1e-14, 1e-16 * scale);
}

}  // namespace korvel::testing
