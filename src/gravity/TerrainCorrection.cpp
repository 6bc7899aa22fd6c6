#include "TerrainCorrection.hpp"

#include <cmath>
#include <cstdint>

#include "EdgeStripCache.hpp"
#include "FieldFormat.hpp"
#include "PrismAttraction.hpp"

namespace korvel {

namespace {

// One triangle in plan, x and y in km relative to the station, z absolute
// elevations in km, vertices in the order of their vertex numbers.
struct PlanTriangle {
    double x[3];
    double y[3];
    double z[3];
};

// The attraction of the prism over the plan of `t` with the heights `z`
// relative to the station level.
double prism(const PlanTriangle& t, const double z[3]) {
    return prismAttraction(t.x, t.y, z);
}

// A whole triangle of the triangulation: its vertex numbers, and the
// station's strip cache when the prisms over it share their edge terms.
struct WholeTriangle {
    const std::int32_t* vertexNumbers;
    EdgeStripCache* strips;
};

// The prism over the whole triangle `t` with the heights `z`.
double prism(const PlanTriangle& t, const WholeTriangle& whole, const double z[3]) {
    if (whole.strips == nullptr)
        return prismAttraction(t.x, t.y, z);
    return prismAttraction(t.x, t.y, z, whole.vertexNumbers, *whole.strips);
}

// Heights of the triangle's vertices relative to the station level.
struct Heights {
    double z[3];
};

Heights relativeHeights(const PlanTriangle& t, double stationLevel) {
    return {{t.z[0] - stationLevel, t.z[1] - stationLevel, t.z[2] - stationLevel}};
}

// All three vertices at sea level, which lies stationLevel below the station level.
Heights seaLevelHeights(double stationLevel) {
    return {{-stationLevel, -stationLevel, -stationLevel}};
}

// The corner of a triangle that is cut by sea level: the submerged corner when
// one vertex lies below sea level, the emergent corner when two do. Each edge
// that sea level crosses (one end below 0, the other above) is shortened to
// the point where it meets sea level, by moving the end on the other side from
// the lone vertex. The edges are taken in the order (1,2), (2,3), (1,3); a moved
// vertex lies at 0 and so crosses nothing afterwards.
PlanTriangle seaLevelCorner(const PlanTriangle& t, int seaVertexCount) {
    PlanTriangle corner = t;
    constexpr int PAIRS[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& pair : PAIRS) {
        const int p = pair[0];
        const int q = pair[1];
        const bool crossed =
            (corner.z[p] < 0.0 && corner.z[q] > 0.0) || (corner.z[p] > 0.0 && corner.z[q] < 0.0);
        if (!crossed)
            continue;
        // One below: the vertex above sea level moves; two below: the vertex below moves.
        const bool pMoves = seaVertexCount == 1 ? corner.z[p] > 0.0 : corner.z[p] < 0.0;
        const int j = pMoves ? p : q;  // moves
        const int k = pMoves ? q : p;  // stays
        const double w = corner.z[k] / (corner.z[k] - corner.z[j]);
        corner.x[j] = corner.x[k] * (1.0 - w) + corner.x[j] * w;
        corner.y[j] = corner.y[k] * (1.0 - w) + corner.y[j] * w;
        corner.z[j] = 0.0;
    }
    return corner;
}

// The near-field contribution of one triangle, mGal: rock density between
// the station level and the terrain surface, less the water density wherever
// the space between the sea floor and sea level is water. A water body's
// attraction is the prism down to the sea floor less the prism down to sea
// level over the same plan.
double nearField(const PlanTriangle& t, const WholeTriangle& whole, int seaVertexCount,
                 double stationLevel, const TerrainParameters& parameters) {
    const double rho = parameters.rockDensity;
    const double rhoW = parameters.waterDensity;
    const double G = GRAVITY_FACTOR;
    const Heights zr = relativeHeights(t, stationLevel);
    const Heights sea = seaLevelHeights(stationLevel);

    // Two vertices below sea level and the third exactly at it: no edge is
    // crossed and the emergent corner has no area, so the triangle lies wholly
    // under water.
    const bool noVertexAboveSea = t.z[0] <= 0.0 && t.z[1] <= 0.0 && t.z[2] <= 0.0;
    if (seaVertexCount == 2 && noVertexAboveSea) {
        seaVertexCount = 3;
    }

    switch (seaVertexCount) {
        case 0:  // all land
            return prism(t, whole, zr.z) * rho * G;
        case 3:  // all under water
            return prism(t, whole, zr.z) * (rho - rhoW) * G + prism(t, whole, sea.z) * rhoW * G;
        case 1: {  // a submerged corner B
            const PlanTriangle b = seaLevelCorner(t, seaVertexCount);
            const Heights zrB = relativeHeights(b, stationLevel);
            return prism(t, whole, zr.z) * rho * G - prism(b, zrB.z) * rhoW * G +
                   prism(b, sea.z) * rhoW * G;
        }
        default: {  // two below: an emergent corner B
            const PlanTriangle b = seaLevelCorner(t, seaVertexCount);
            const Heights zrB = relativeHeights(b, stationLevel);
            return prism(t, whole, zr.z) * (rho - rhoW) * G + prism(b, zrB.z) * rhoW * G +
                   prism(t, whole, sea.z) * rhoW * G - prism(b, sea.z) * rhoW * G;
        }
    }
}

// The far-field contribution, mGal: a vertical line element of cross-section
// `area` (km^2) at distance D (km) from the station, reaching from the station
// level to the mean relative height zc (km). The attraction of a line element
// from level 0 to height h is (1/D - 1/sqrt(D^2 + h^2)) * area * density * G.
// Below sea level (mean absolute elevation zc + stationLevel below 0) the
// water between sea level and the mean sea floor takes the water density.
double farField(double area, double D, double zc, double stationLevel,
                const TerrainParameters& parameters) {
    const double rho = parameters.rockDensity;
    const double rhoW = parameters.waterDensity;
    const double G = GRAVITY_FACTOR;
    const double r = std::sqrt(D * D + zc * zc);
    if (zc + stationLevel < 0.0) {
        const double r0 = std::sqrt(D * D + stationLevel * stationLevel);
        return (1.0 / D - 1.0 / r) * (rho - rhoW) * area * G +
               (1.0 / D - 1.0 / r0) * area * rhoW * G;
    }
    return (1.0 / D - 1.0 / r) * area * rho * G;
}

// Plan distance between two vertices, km.
double planDistance(const PlanTriangle& t, int i, int j) {
    const double dx = t.x[j] - t.x[i];
    const double dy = t.y[j] - t.y[i];
    return std::sqrt(dy * dy + dx * dx);
}

}  // namespace

void sumTerrainCorrection(const Triangulation& surface, const TerrainParameters& parameters,
                          RadialHistogram& histogram, double& terrainCorrection,
                          ConsoleSink& console) {
    // Overwrites the current line and switches blinking on.
    console.line(LineBuilder("+\x1b[5m   WORKING on terrain correction computation").X(13));

    // All prism bases lie at the station level; for a station below sea level
    // they lie at sea level.
    const double stationLevel = parameters.elevationKm >= 0.0 ? parameters.elevationKm : 0.0;

    const std::int32_t n = surface.triangleCount;
    // At most three edges per triangle.
    EdgeStripCache strips(parameters.shareEdgeTerms ? 3 * static_cast<std::size_t>(n) : 0);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (i % PROGRESS_INTERVAL == 0) {
            console.line(
                LineBuilder("+ CALCULATING ATTRACTION OF PRISM ").I(i, 4).lit(" OF ").I(n, 4).X(6));
        }

        const Triangle& triangle = surface.triangles[i];
        if (triangle.v1 < 4)
            continue;  // touches the enclosing triangle
        // The squared circumradius (km^2) is compared with the extent itself (km).
        if (!(surface.circles[i].radiusSquared < surface.extent))
            continue;

        PlanTriangle t{};
        const std::int32_t vertexNumbers[3] = {triangle.v1, triangle.v2, triangle.v3};
        int seaVertexCount = 0;
        for (int k = 0; k < 3; ++k) {
            const ElevationPoint& vertex = surface.vertices[vertexNumbers[k]];
            t.x[k] = vertex.x;
            t.y[k] = vertex.y;
            t.z[k] = vertex.z;
            if (vertex.z < 0.0)
                ++seaVertexCount;  // a vertex exactly at sea level is dry
        }

        // Heron's formula.
        const double l1 = planDistance(t, 0, 1);
        const double l2 = planDistance(t, 1, 2);
        const double l3 = planDistance(t, 2, 0);
        const double s = (l1 + l2 + l3) * 0.5;
        const double triangleArea = std::sqrt((s - l1) * (s - l2) * (s - l3) * s);

        const Heights zr = relativeHeights(t, stationLevel);
        const double xc = (t.x[0] + t.x[1] + t.x[2]) / 3.0;
        const double yc = (t.y[0] + t.y[1] + t.y[2]) / 3.0;
        const double centroidDistance = std::sqrt(xc * xc + yc * yc);
        if (!(centroidDistance < parameters.maxRadius))
            continue;

        // Bin n holds centroid distances from n - 1 up to n km.
        const int binIndex = static_cast<int>(std::trunc(centroidDistance) + 1.0);

        double triangleGravity = 0.0;
        if (centroidDistance > FAR_FIELD_DISTANCE && triangleArea <= FAR_FIELD_AREA) {
            const double zc = (zr.z[0] + zr.z[1] + zr.z[2]) / 3.0;
            triangleGravity =
                farField(triangleArea, centroidDistance, zc, stationLevel, parameters);
        } else {
            const WholeTriangle whole{vertexNumbers,
                                      parameters.shareEdgeTerms ? &strips : nullptr};
            triangleGravity = nearField(t, whole, seaVertexCount, stationLevel, parameters);
        }

        terrainCorrection += triangleGravity;
        histogram.binContribution[binIndex] += triangleGravity;
        histogram.binTriangles[binIndex] += 1.0;
    }

    // Switches blinking off and blanks the progress line.
    console.line(LineBuilder("+\x1b[0m").X(57));
}

}  // namespace korvel
