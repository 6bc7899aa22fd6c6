// Fuzz target: the computation of one station from an arbitrary point set:
// sortAndRemoveReplicates, the triangulation and sumTerrainCorrection.
//
// Input: a header of six bytes, then six bytes per point (x, y, z as
// little-endian 16-bit integers). Header:
//   byte 0  bits 0-1  step of x and y: 1/512, 1/4096, 1/32768 or 1/64 km
//           bit 2     the station point (0, 0, station elevation) comes first
//           bit 3     a 12 x 12 grid at 0.5 km around the station comes first
//           bits 4-5  z: step 1/4096 km; step 1/65536 km (about sea level);
//                     every z at the station elevation; step 1/4096 km above 0
//           bit 6     the points of the input nine times, as a 3 x 3 tiling
//                     (so that a short input can fill the capacity)
//   byte 1  rotation of the grid, -45 to 45 degrees
//   byte 2  station elevation, signed, step 1/32 km
//   byte 3  maximum radius, 0.5-50 km
//   byte 4  rock density, step 1/32 g/cm3; byte 5 water density, step 1/64
// Every coordinate is finite and at most 1600 km from the station.
//
// Checks: the kept points are in ascending x, then y, and unmarked; the triangulation
// has 1 + 2n triangles, each with ascending vertex numbers of existing
// vertices and, unless the extent is 0 (one point: the enclosing triangle
// shrinks onto it), a positive area (the kept points are at least the
// replicate tolerance apart, lattices and ties included), and the sweep search gives the tables of
// the every-slot scan bit for bit (for sets of up to 1000 points); the correction and every
// histogram bin are finite, bins past the radius stay empty; a flat terrain at the station level
// gives exactly 0; and terrain that lies wholly on or above sea level (station included) gives a
// correction between 0 and its physical bound: the attraction of the mass between the station level
// and any surface over a disc of radius R is less than that of an infinitely high column over the
// disc, 2 pi R per unit density, R being the largest distance of a point from the station.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numbers>

#include "FuzzCheck.hpp"
#include "common/ComputationEvents.hpp"
#include "common/PointSet.hpp"
#include "common/RadialHistogram.hpp"
#include "common/Triangulation.hpp"
#include "gravity/TerrainCorrection.hpp"
#include "surface/Orientation.hpp"
#include "surface/ReplicateRemoval.hpp"
#include "surface/Triangulator.hpp"
#include "tests/support/TriangulationChecks.hpp"

namespace {

using korvel::PointSet;

constexpr std::size_t HEADER_BYTES = 6;
constexpr std::size_t POINT_BYTES = 6;
// Points per side of the station grid and their spacing, km.
constexpr int GRID_SIZE = 12;
constexpr double GRID_SPACING_KM = 0.5;

// Largest set compared with the every-slot scan.
constexpr int REFERENCE_POINTS = 1000;

constexpr double XY_STEPS[4] = {1.0 / 512.0, 1.0 / 4096.0, 1.0 / 32768.0, 1.0 / 64.0};

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

double int16At(const std::uint8_t* p) {
    return static_cast<double>(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
}

struct Decoded {
    int n = 0;
    double elevationKm = 0.0;
    korvel::TerrainParameters parameters;
    bool flat = false;
    bool allDry = false;
};

void addPoint(PointSet& points, int& n, double x, double y, double z) {
    if (n == korvel::MAX_POINTS)
        return;
    ++n;
    points.setPoint(n, {x, y, z});
}

Decoded decode(const std::uint8_t* data, std::size_t size, PointSet& points) {
    Decoded d;
    const std::uint8_t flags = data[0];
    const double step = XY_STEPS[flags & 3];
    const int zMode = (flags >> 4) & 3;
    d.elevationKm = static_cast<std::int8_t>(data[2]) / 32.0;
    d.parameters = {d.elevationKm, 0.5 + data[3] * (49.5 / 255.0), data[4] / 32.0, data[5] / 64.0};
    d.flat = zMode == 2;

    const auto zOf = [&](double raw) {
        switch (zMode) {
            case 0:
                return raw / 4096.0;
            case 1:
                return raw / 65536.0;
            case 2:
                return d.elevationKm;
            default:
                return std::fabs(raw) / 4096.0;
        }
    };
    if (flags & 4)
        addPoint(points, d.n, 0.0, 0.0, d.elevationKm);
    if (flags & 8) {
        // Rotated about the station; the corner 3.89 km north-west.
        const double alpha = (data[1] / 256.0 - 0.5) * (std::numbers::pi / 2.0);
        const double c = std::cos(alpha) * GRID_SPACING_KM;
        const double s = std::sin(alpha) * GRID_SPACING_KM;
        const double half = (GRID_SIZE - 1) / 2.0;
        for (int j = 0; j < GRID_SIZE; ++j) {
            for (int i = 0; i < GRID_SIZE; ++i) {
                const double u = i - half;
                const double v = half - j;
                const std::size_t byte =
                    HEADER_BYTES + static_cast<std::size_t>(j * GRID_SIZE + i) % 64;
                const double raw = byte + 1 < size ? int16At(data + byte) : 0.0;
                addPoint(points, d.n, u * c - v * s, u * s + v * c, zOf(raw));
            }
        }
    }
    const int tiles = (flags & 64) ? 9 : 1;
    // The tiles lie side by side, one int16 range apart.
    const double span = 65536.0 * step;
    for (int tile = 0; tile < tiles; ++tile) {
        const double dx = (tile % 3 - (tiles > 1 ? 1 : 0)) * span;
        const double dy = (tile / 3 - (tiles > 1 ? 1 : 0)) * span;
        for (std::size_t at = HEADER_BYTES; at + POINT_BYTES <= size; at += POINT_BYTES) {
            addPoint(points, d.n, int16At(data + at) * step + dx,
                     int16At(data + at + 2) * step + dy, zOf(int16At(data + at + 4)));
        }
    }
    d.allDry = d.elevationKm >= 0.0;
    for (int k = 1; k <= d.n; ++k)
        d.allDry = d.allDry && points.z[k] >= 0.0;
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HEADER_BYTES)
        return 0;
    static const auto points = std::make_unique<PointSet>();
    static korvel::Triangulator triangulator(korvel::CircleSearch::Sweep);
    static korvel::Triangulator everySlot(korvel::CircleSearch::EverySlot);
    static korvel::Triangulation surface;
    static korvel::Triangulation reference;
    *points = PointSet{};
    korvel::NoComputationEvents events;

    const Decoded d = decode(data, size, *points);
    const int n =
        korvel::sortAndRemoveReplicates(*points, d.n, korvel::REPLICATE_TOLERANCE, events);
    FUZZ_CHECK(n >= (d.n > 0 ? 1 : 0) && n <= d.n);
    for (int k = 1; k <= n; ++k) {
        FUZZ_CHECK(points->z[k] < korvel::MARKED_THRESHOLD);
        if (k > 1) {
            FUZZ_CHECK(points->x[k - 1] <= points->x[k]);
            FUZZ_CHECK(points->x[k - 1] < points->x[k] || points->y[k - 1] < points->y[k]);
        }
    }

    triangulator.triangulate(*points, n, surface, events);
    FUZZ_CHECK(surface.triangleCount == 1 + 2 * n);
    // The tables tile the enclosing triangle (the tests' independent check).
    if (surface.extent > 0.0)
        FUZZ_CHECK(korvel::checks::isValidTriangulation(surface, n));
    if (n > 0)
        FUZZ_CHECK(surface.extent >= 0.0);
    for (int s = 1; s <= surface.triangleCount; ++s) {
        const korvel::Triangle& t = surface.triangles[s];
        FUZZ_CHECK(1 <= t.v1 && t.v1 < t.v2 && t.v2 < t.v3 && t.v3 <= n + 3);
        const korvel::ElevationPoint& a = surface.vertices[t.v1];
        const korvel::ElevationPoint& b = surface.vertices[t.v2];
        const korvel::ElevationPoint& c = surface.vertices[t.v3];
        if (surface.extent > 0.0)
            FUZZ_CHECK(korvel::orientationSign(a.x, a.y, b.x, b.y, c.x, c.y) != 0);
    }
    // The every-slot scan costs n^2 circle tests: it is compared for sets of
    // up to REFERENCE_POINTS points, which keeps large inputs fast.
    if (n <= REFERENCE_POINTS) {
        everySlot.triangulate(*points, n, reference, events);
        FUZZ_CHECK(reference.triangleCount == surface.triangleCount);
        FUZZ_CHECK(sameBits(reference.extent, surface.extent));
        for (int s = 1; s <= surface.triangleCount; ++s) {
            FUZZ_CHECK(reference.triangles[s] == surface.triangles[s]);
            const korvel::Circumcircle& a = reference.circles[s];
            const korvel::Circumcircle& b = surface.circles[s];
            FUZZ_CHECK(sameBits(a.centreX, b.centreX) && sameBits(a.centreY, b.centreY) &&
                       sameBits(a.radiusSquared, b.radiusSquared));
        }
    }

    const korvel::TerrainCorrectionSum sum =
        korvel::sumTerrainCorrection(surface, d.parameters, events);
    const double correction = sum.terrainCorrection;
    const korvel::RadialHistogram& histogram = sum.histogram;
    FUZZ_CHECK(std::isfinite(correction));
    const int binCount = static_cast<int>(d.parameters.radiusKm) + 1;
    for (int b = 1; b <= korvel::MAX_BINS; ++b) {
        FUZZ_CHECK(std::isfinite(histogram.binContribution[b]));
        if (b > binCount)
            FUZZ_CHECK(histogram.binTriangles[b] == 0.0);
    }
    if (d.flat && d.elevationKm >= 0.0)
        FUZZ_CHECK(correction == 0.0);
    if (d.allDry) {
        double reach = 0.0;
        for (int k = 1; k <= n; ++k)
            reach = std::max(reach, std::hypot(points->x[k], points->y[k]));
        const double bound =
            2.0 * std::numbers::pi * reach * d.parameters.rockDensity * korvel::GRAVITY_FACTOR;
        FUZZ_CHECK(correction >= 0.0);
        // The far-field line elements stay well below the bound at these heights (z <= 8 km).
        FUZZ_CHECK(correction <= bound * (1.0 + 1.0e-6));
    }
    return 0;
}
