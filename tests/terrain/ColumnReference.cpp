#include "tests/terrain/ColumnReference.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "gravity/TerrainCorrection.hpp"

namespace korvel::test {
namespace {

constexpr double PI = std::numbers::pi;
// Angular pieces narrower than this (radians) carry nothing and are skipped.
constexpr double NEGLIGIBLE_ANGLE = 1e-15;
// At most this many halvings of an angular piece towards an edge's pole.
constexpr int MAX_ANGULAR_HALVINGS = 40;

// Gauss-Legendre nodes and weights on [0, 1].
struct GaussLegendre {
    std::vector<double> node;
    std::vector<double> weight;
};

// The roots of the Legendre polynomial P_n by Newton's iteration from
// Tricomi's estimate, and the weights 2 / ((1 - x^2) P_n'(x)^2), mapped to [0, 1].
GaussLegendre gaussLegendre(int n) {
    if (n < 1 || n > 64)
        throw std::invalid_argument("Gauss-Legendre order out of 1..64");
    GaussLegendre rule;
    rule.node.resize(static_cast<std::size_t>(n));
    rule.weight.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        double x = std::cos(PI * (k + 0.75) / (n + 0.5));
        double derivative = 0.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1.0;
            double p1 = x;
            for (int m = 2; m <= n; ++m) {
                const double p2 = ((2.0 * m - 1.0) * x * p1 - (m - 1.0) * p0) / m;
                p0 = p1;
                p1 = p2;
            }
            derivative = n * (x * p1 - p0) / (x * x - 1.0);
            const double step = p1 / derivative;
            x -= step;
            if (std::fabs(step) < 1e-17)
                break;
        }
        // Recompute the derivative at the converged root for the weight.
        double p0 = 1.0;
        double p1 = x;
        for (int m = 2; m <= n; ++m) {
            const double p2 = ((2.0 * m - 1.0) * x * p1 - (m - 1.0) * p0) / m;
            p0 = p1;
            p1 = p2;
        }
        derivative = n * (x * p1 - p0) / (x * x - 1.0);
        const std::size_t at = static_cast<std::size_t>(k);
        rule.node[at] = 0.5 * (1.0 - x);
        rule.weight[at] = 1.0 / ((1.0 - x * x) * derivative * derivative);
    }
    return rule;
}

// The column integrand h^2 / (s (s + r)) = 1 - r / sqrt(r^2 + h^2) at r > 0.
double columnIntegrand(double r, double h) {
    const double s = std::sqrt(r * r + h * h);
    return h * h / (s * (s + r));
}

struct Rules {
    GaussLegendre angular;
    GaussLegendre radial;
    double radialRatio;
    double innermostFraction;
};

Rules makeRules(const QuadratureOrders& orders) {
    if (!(orders.radialRatio > 1.0) || !(orders.innermostFraction > 0.0) ||
        !(orders.innermostFraction < 1.0))
        throw std::invalid_argument("radial pieces: ratio above 1, fraction in (0, 1)");
    return {gaussLegendre(orders.angular), gaussLegendre(orders.radial), orders.radialRatio,
            orders.innermostFraction};
}

// The integral along the ray of direction (c, s) from r1 to r2 of the
// integrand, h given by height(x, y): cut geometrically about the station.
template <class Height>
double rayIntegral(const Rules& rules, double c, double s, double r1, double r2,
                   const Height& height) {
    double total = 0.0;
    auto piece = [&](double a, double b) {
        const double length = b - a;
        double sum = 0.0;
        for (std::size_t k = 0; k < rules.radial.node.size(); ++k) {
            const double r = a + length * rules.radial.node[k];
            sum += rules.radial.weight[k] * columnIntegrand(r, height(r * c, r * s));
        }
        total += length * sum;
    };
    double low = r1;
    const double innermost = rules.innermostFraction * r2;
    if (low < innermost) {
        piece(low, innermost);
        low = innermost;
    }
    const int pieces = std::max(
        1, static_cast<int>(std::ceil(std::log(r2 / low) / std::log(rules.radialRatio) - 1e-9)));
    const double ratio = std::pow(r2 / low, 1.0 / pieces);
    double a = low;
    for (int k = 1; k <= pieces; ++k) {
        const double b = k == pieces ? r2 : low * std::pow(ratio, k);
        piece(a, b);
        a = b;
    }
    return total;
}

// The angle of (x, y) relative to the direction `reference`, in (-pi, pi].
double relativeAngle(double x, double y, double reference) {
    double a = std::atan2(y, x) - reference;
    while (a > PI)
        a -= 2.0 * PI;
    while (a <= -PI)
        a += 2.0 * PI;
    return a;
}

// Where the ray from the station along (c, s) enters and leaves the
// rectangle [xa, xb] x [ya, yb] (slab by slab), and through which kind of
// edge (0: x = const, 1: y = const, -1: at the station itself); false when it
// misses it.
struct RayCrossing {
    double enter = 0.0;
    double leave = 0.0;
    int enterEdge = -1;
    int leaveEdge = -1;
};

bool rayThroughRectangle(double c, double s, double xa, double xb, double ya, double yb,
                         RayCrossing& crossing) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    crossing = RayCrossing{0.0, infinity, -1, -1};
    auto slab = [&](double d, double a, double b, int edge) {
        if (d == 0.0) {
            if (a > 0.0 || b < 0.0)
                crossing.leave = -infinity;
            return;
        }
        double t1 = a / d;
        double t2 = b / d;
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > crossing.enter)
            crossing.enter = t1, crossing.enterEdge = edge;
        if (t2 < crossing.leave)
            crossing.leave = t2, crossing.leaveEdge = edge;
    };
    slab(c, xa, xb, 0);
    slab(s, ya, yb, 1);
    return crossing.leave > crossing.enter;
}

// The distance along a ray to an edge line x = const grows without bound as
// the ray turns parallel to it (theta = +-pi/2), to y = const at 0 and pi:
// the angular integrand has poles there. The angular distance from theta to
// the nearest pole of an edge of that kind.
double distanceToPole(double theta, int edge) {
    const double offset = edge == 0 ? 0.5 * PI : 0.0;
    const double folded = std::remainder(theta - offset, PI);
    return std::fabs(folded);
}

// The integral over the rectangle [xa, xb] x [ya, yb] (station-relative; the
// station not inside it, at most at a corner) clipped at the circle of
// radius R about the station.
template <class Height>
double rectangleIntegral(const Rules& rules, double xa, double xb, double ya, double yb,
                         double radius, const Height& height) {
    const double cx[4] = {xa, xb, xb, xa};
    const double cy[4] = {ya, ya, yb, yb};
    const double reference = std::atan2(0.5 * (ya + yb), 0.5 * (xa + xb));
    std::vector<double> cuts;
    cuts.reserve(12);
    double farthest = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double distance = std::hypot(cx[k], cy[k]);
        farthest = std::max(farthest, distance);
        if (distance > 0.0)
            cuts.push_back(relativeAngle(cx[k], cy[k], reference));
    }
    const double lowest = *std::min_element(cuts.begin(), cuts.end());
    const double highest = *std::max_element(cuts.begin(), cuts.end());
    if (farthest > radius) {
        // The circle's crossings of the four edges.
        auto crossings = [&](double fixed, double from, double to, bool vertical) {
            if (std::fabs(fixed) >= radius)
                return;
            const double other = std::sqrt(radius * radius - fixed * fixed);
            for (double t : {-other, other}) {
                if (t <= from || t >= to)
                    continue;
                const double angle = vertical ? relativeAngle(fixed, t, reference)
                                              : relativeAngle(t, fixed, reference);
                if (angle > lowest && angle < highest)
                    cuts.push_back(angle);
            }
        };
        crossings(xa, ya, yb, true);
        crossings(xb, ya, yb, true);
        crossings(ya, xa, xb, false);
        crossings(yb, xa, xb, false);
    }
    std::sort(cuts.begin(), cuts.end());

    // One Gauss-Legendre piece from angle a to b (relative to the reference).
    auto sector = [&](double a, double b) {
        const double width = b - a;
        double sum = 0.0;
        for (std::size_t k = 0; k < rules.angular.node.size(); ++k) {
            const double theta = reference + a + width * rules.angular.node[k];
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            RayCrossing crossing;
            if (!rayThroughRectangle(c, s, xa, xb, ya, yb, crossing))
                continue;
            const double leave = std::min(crossing.leave, radius);
            if (leave <= crossing.enter)
                continue;
            sum +=
                rules.angular.weight[k] * rayIntegral(rules, c, s, crossing.enter, leave, height);
        }
        return width * sum;
    };
    // A piece is halved until it is no wider than its angular distance from
    // the poles of the edges its rays enter and leave through.
    std::function<double(double, double, int)> piece = [&](double a, double b, int depth) {
        const double middle = reference + 0.5 * (a + b);
        RayCrossing crossing;
        double gap = std::numeric_limits<double>::infinity();
        if (rayThroughRectangle(std::cos(middle), std::sin(middle), xa, xb, ya, yb, crossing)) {
            const double half = 0.5 * (b - a);
            if (crossing.enterEdge >= 0)
                gap = std::min(gap, distanceToPole(middle, crossing.enterEdge) - half);
            if (crossing.leaveEdge >= 0 && crossing.leave < radius)
                gap = std::min(gap, distanceToPole(middle, crossing.leaveEdge) - half);
        }
        if (depth > 0 && b - a > gap) {
            const double split = 0.5 * (a + b);
            return piece(a, split, depth - 1) + piece(split, b, depth - 1);
        }
        return sector(a, b);
    };
    double total = 0.0;
    for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
        if (cuts[p + 1] - cuts[p] < NEGLIGIBLE_ANGLE)
            continue;
        total += piece(cuts[p], cuts[p + 1], MAX_ANGULAR_HALVINGS);
    }
    return total;
}

bool cellHasData(const PlaneGrid& grid, std::int64_t i, std::int64_t j) {
    return std::isfinite(grid.at(i, j)) && std::isfinite(grid.at(i + 1, j)) &&
           std::isfinite(grid.at(i, j + 1)) && std::isfinite(grid.at(i + 1, j + 1));
}

}  // namespace

double bilinearElevation(const PlaneGrid& grid, double xKm, double yKm) {
    const double u = (xKm - grid.x0Km) / grid.dxKm;
    const double v = (yKm - grid.y0Km) / grid.dyKm;
    if (!(u >= 0.0 && v >= 0.0 && u <= grid.columns - 1.0 && v <= grid.rows - 1.0))
        return std::numeric_limits<double>::quiet_NaN();
    const std::int64_t i = std::min<std::int64_t>(static_cast<std::int64_t>(u), grid.columns - 2);
    const std::int64_t j = std::min<std::int64_t>(static_cast<std::int64_t>(v), grid.rows - 2);
    if (i < 0 || j < 0 || !cellHasData(grid, i, j))
        return std::numeric_limits<double>::quiet_NaN();
    const double fu = u - static_cast<double>(i);
    const double fv = v - static_cast<double>(j);
    return grid.at(i, j) * (1.0 - fu) * (1.0 - fv) + grid.at(i + 1, j) * fu * (1.0 - fv) +
           grid.at(i, j + 1) * (1.0 - fu) * fv + grid.at(i + 1, j + 1) * fu * fv;
}

ColumnCorrection columnTerrainCorrection(const PlaneGrid& grid, const ColumnStation& station,
                                         const QuadratureOrders& orders) {
    if (!(grid.dxKm > 0.0) || !(grid.dyKm > 0.0) || grid.columns < 0 || grid.rows < 0 ||
        grid.elevationKm.size() != static_cast<std::size_t>(grid.columns * grid.rows))
        throw std::invalid_argument("plane grid: positive spacing, columns x rows elevations");
    if (!std::isfinite(station.xKm) || !std::isfinite(station.yKm) ||
        !std::isfinite(station.elevationKm) || !std::isfinite(station.radiusKm))
        throw std::invalid_argument("column station: finite position, elevation and radius");
    const Rules rules = makeRules(orders);
    ColumnCorrection result;
    const double radius = station.radiusKm;
    if (!(radius > 0.0) || grid.columns < 2 || grid.rows < 2)
        return result;

    // The cells whose rectangle can reach into the circle.
    auto range = [](double origin, double spacing, double centre, double reach, std::int64_t nodes,
                    std::int64_t& first, std::int64_t& last) {
        const double lo = std::floor((centre - reach - origin) / spacing) - 1.0;
        const double hi = std::ceil((centre + reach - origin) / spacing) + 1.0;
        const double lastCell = static_cast<double>(nodes - 2);
        first = static_cast<std::int64_t>(std::clamp(lo, 0.0, lastCell + 1.0));
        last = static_cast<std::int64_t>(std::clamp(hi, -1.0, lastCell));
    };
    std::int64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    range(grid.x0Km, grid.dxKm, station.xKm, radius, grid.columns, i0, i1);
    range(grid.y0Km, grid.dyKm, station.yKm, radius, grid.rows, j0, j1);

    double total = 0.0;
    for (std::int64_t j = j0; j <= j1; ++j) {
        for (std::int64_t i = i0; i <= i1; ++i) {
            // The cell relative to the station.
            const double xa = grid.x0Km + static_cast<double>(i) * grid.dxKm - station.xKm;
            const double xb = grid.x0Km + static_cast<double>(i + 1) * grid.dxKm - station.xKm;
            const double ya = grid.y0Km + static_cast<double>(j) * grid.dyKm - station.yKm;
            const double yb = grid.y0Km + static_cast<double>(j + 1) * grid.dyKm - station.yKm;
            const double nearestX = std::clamp(0.0, xa, xb);
            const double nearestY = std::clamp(0.0, ya, yb);
            if (std::hypot(nearestX, nearestY) >= radius)
                continue;
            if (!cellHasData(grid, i, j)) {
                ++result.cellsWithoutData;
                continue;
            }
            ++result.cells;
            // Heights above the station level at the corners; the cell's
            // bilinear surface in its own fractions u, v.
            const double h00 = grid.at(i, j) - station.elevationKm;
            const double h10 = grid.at(i + 1, j) - station.elevationKm;
            const double h01 = grid.at(i, j + 1) - station.elevationKm;
            const double h11 = grid.at(i + 1, j + 1) - station.elevationKm;
            const double width = xb - xa;
            const double depth = yb - ya;
            auto height = [&](double x, double y) {
                const double u = (x - xa) / width;
                const double v = (y - ya) / depth;
                return h00 * (1.0 - u) * (1.0 - v) + h10 * u * (1.0 - v) + h01 * (1.0 - u) * v +
                       h11 * u * v;
            };
            // A cell that holds the station is divided through it.
            const double xs[3] = {xa, std::clamp(0.0, xa, xb), xb};
            const double ys[3] = {ya, std::clamp(0.0, ya, yb), yb};
            for (int a = 0; a < 2; ++a) {
                for (int b = 0; b < 2; ++b) {
                    if (!(xs[a + 1] > xs[a]) || !(ys[b + 1] > ys[b]))
                        continue;
                    total += rectangleIntegral(rules, xs[a], xs[a + 1], ys[b], ys[b + 1], radius,
                                               height);
                }
            }
        }
    }
    result.terrainCorrection = total * station.density * GRAVITY_FACTOR;
    return result;
}

double diskTerrainCorrection(const std::function<double(double, double)>& elevationKm,
                             const ColumnStation& station,
                             const std::vector<double>& radialBreaksKm,
                             const QuadratureOrders& orders, int angularPieces) {
    if (angularPieces < 1)
        throw std::invalid_argument("disk: at least one angular piece");
    const Rules rules = makeRules(orders);
    const double radius = station.radiusKm;
    if (!(radius > 0.0))
        return 0.0;
    std::vector<double> ends{0.0};
    for (double b : radialBreaksKm)
        if (b > 0.0 && b < radius)
            ends.push_back(b);
    ends.push_back(radius);
    std::sort(ends.begin(), ends.end());
    auto height = [&](double x, double y) {
        return elevationKm(station.xKm + x, station.yKm + y) - station.elevationKm;
    };
    const double sector = 2.0 * PI / angularPieces;
    double total = 0.0;
    for (int p = 0; p < angularPieces; ++p) {
        double sum = 0.0;
        for (std::size_t k = 0; k < rules.angular.node.size(); ++k) {
            const double theta = sector * (p + rules.angular.node[k]);
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            double along = 0.0;
            for (std::size_t e = 0; e + 1 < ends.size(); ++e)
                if (ends[e + 1] > ends[e])
                    along += rayIntegral(rules, c, s, ends[e], ends[e + 1], height);
            sum += rules.angular.weight[k] * along;
        }
        total += sector * sum;
    }
    return total * station.density * GRAVITY_FACTOR;
}

}  // namespace korvel::test
