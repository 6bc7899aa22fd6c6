#include "prep/DemWindows.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "prep/GroundDistance.hpp"

namespace korvel::prep {

namespace {

// Directions around a station sampled to find its window in the raster.
constexpr int WINDOW_DIRECTIONS = 32;

// The least and greatest fractional pixel column and row of DEM positions
// (c0 > c1 when none is finite); positions that are not finite are passed over.
struct PixelBounds {
    double c0, c1, r0, r1;
};
PixelBounds pixelBounds(const std::vector<double>& xs, const std::vector<double>& ys,
                        const DemRaster& dem) {
    PixelBounds b{1e300, -1e300, 1e300, -1e300};
    for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!std::isfinite(xs[k]))
            continue;
        double c = 0.0, r = 0.0;
        dem.pixelOf(xs[k], ys[k], c, r);
        b.c0 = std::min(b.c0, c);
        b.c1 = std::max(b.c1, c);
        b.r0 = std::min(b.r0, r);
        b.r1 = std::max(b.r1, r);
    }
    return b;
}

// The bounds widened by `margin` cells on every side, within the raster.
PixelWindow windowOf(const PixelBounds& b, double margin, const DemRaster& dem) {
    PixelWindow w;
    w.col0 = static_cast<int>(std::clamp(std::floor(b.c0) - margin, 0.0, double(dem.columns())));
    w.col1 = static_cast<int>(std::clamp(std::ceil(b.c1) + margin, 0.0, double(dem.columns())));
    w.row0 = static_cast<int>(std::clamp(std::floor(b.r0) - margin, 0.0, double(dem.rows())));
    w.row1 = static_cast<int>(std::clamp(std::ceil(b.r1) + margin, 0.0, double(dem.rows())));
    return w;
}

}  // namespace

void toDem(const PositionMapping& mapping, double shift, std::size_t n, double* x, double* y) {
    mapping.toDem(n, x, y);
    if (shift != 0.0) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] += shift;
    }
}

PixelWindow windowAround(const StationPosition& p, double shift, double reachKm, int unitCode,
                         const PositionMapping& mapping, const DemRaster& dem, bool* clipped) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (int k = 0; k < WINDOW_DIRECTIONS; ++k) {
        const double a = 2.0 * std::numbers::pi * k / WINDOW_DIRECTIONS;
        // The polygon's sides stay outside the circle.
        const double r = reachKm / std::cos(std::numbers::pi / WINDOW_DIRECTIONS);
        const StationPosition q = offsetBy(p, r * std::cos(a), r * std::sin(a), unitCode);
        xs.push_back(q.x);
        ys.push_back(q.y);
    }
    xs.push_back(p.x);
    ys.push_back(p.y);
    toDem(mapping, shift, xs.size(), xs.data(), ys.data());
    const PixelBounds b = pixelBounds(xs, ys, dem);
    if (b.c0 > b.c1)
        return PixelWindow{};
    if (clipped != nullptr)
        *clipped = b.c0 < 0.0 || b.r0 < 0.0 || b.c1 > dem.columns() || b.r1 > dem.rows();
    return windowOf(b, 1.0, dem);
}

PixelWindow windowOfSamples(const std::vector<double>& xs, const std::vector<double>& ys,
                            const DemRaster& dem) {
    const PixelBounds b = pixelBounds(xs, ys, dem);
    if (!(b.c0 <= b.c1 && b.r0 <= b.r1))
        return PixelWindow{};
    // Two cells: at the raster's last row or column the interpolation takes
    // the pair of cells before it.
    return windowOf(b, 2.0, dem);
}

double unrolledNear(double y, double stationY, bool geographic) {
    if (geographic && std::abs(y - stationY) > 180.0)
        return y - 360.0 * std::round((y - stationY) / 360.0);
    return y;
}

}  // namespace korvel::prep
