#include "gravity/TerrainCorrection.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "gravity/PrismKernel.hpp"
#include "gravity/TrianglePrisms.hpp"

namespace korvel {

namespace {

// Used triangles whose prisms are evaluated together (at most four prisms each).
constexpr std::size_t TRIANGLES_PER_BATCH = 256;

// A used triangle until its prisms are evaluated: its bin and either its
// far-field value or its near-field form (its prisms follow those of the
// triangles before it).
struct PendingTriangle {
    int binIndex;
    bool farField;
    double farValue;
    NearFieldForm form;
};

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

TerrainCorrectionSum sumTerrainCorrection(const Triangulation& surface,
                                          const TerrainParameters& parameters,
                                          ComputationEvents& events) {
    PrismBatch batch;
    return sumTerrainCorrection(surface, parameters, PrismOptions{}, events, batch);
}

TerrainCorrectionSum sumTerrainCorrection(const Triangulation& surface,
                                          const TerrainParameters& parameters,
                                          const PrismOptions& options, ComputationEvents& events,
                                          PrismBatch& batch) {
    events.phaseStarted(ComputationPhase::TerrainCorrection);
    TerrainCorrectionSum sum;
    double& terrainCorrection = sum.terrainCorrection;
    RadialHistogram& histogram = sum.histogram;

    // All prism bases lie at the station level; for a station below sea level
    // they lie at sea level.
    const double stationLevel = parameters.elevationKm >= 0.0 ? parameters.elevationKm : 0.0;

    const std::int32_t n = surface.triangleCount;
    // The used triangles are collected in slot order, TRIANGLES_PER_BATCH at a
    // time; their prisms are evaluated together, then their contributions
    // added in slot order. A batch stays small enough for the cache.
    StationPrisms prisms(options, batch);
    std::vector<PendingTriangle> pending;
    pending.reserve(TRIANGLES_PER_BATCH);
    prisms.reserve(4 * TRIANGLES_PER_BATCH);
    auto addPending = [&] {
        prisms.evaluate();
        std::size_t nextPrism = 0;
        for (const PendingTriangle& triangle : pending) {
            double triangleGravity = triangle.farValue;
            if (!triangle.farField) {
                double p[4] = {};
                const int count = prismCount(triangle.form);
                for (int k = 0; k < count; ++k)
                    p[k] = prisms.value(nextPrism++);
                triangleGravity =
                    nearField(triangle.form, p, parameters.rockDensity, parameters.waterDensity);
            }
            terrainCorrection += triangleGravity;
            histogram.binContribution[triangle.binIndex] += triangleGravity;
            histogram.binTriangles[triangle.binIndex] += 1.0;
        }
        pending.clear();
        prisms.clear();
    };
    for (std::int32_t i = 1; i <= n; ++i) {
        if (i % PROGRESS_STEP == 0)
            events.progress(ComputationPhase::TerrainCorrection, i, n);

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

        const Heights zr = relativeHeights(t, stationLevel);
        const double xc = (t.x[0] + t.x[1] + t.x[2]) / 3.0;
        const double yc = (t.y[0] + t.y[1] + t.y[2]) / 3.0;
        const double centroidDistance = std::sqrt(xc * xc + yc * yc);
        if (!(centroidDistance < parameters.radiusKm))
            continue;

        // Bin n holds centroid distances from n - 1 up to n km.
        const int binIndex = static_cast<int>(std::trunc(centroidDistance) + 1.0);

        // The plan area by Heron's formula, which only the far field needs.
        double triangleArea = 0.0;
        if (centroidDistance > FAR_FIELD_DISTANCE) {
            const double l1 = planDistance(t, 0, 1);
            const double l2 = planDistance(t, 1, 2);
            const double l3 = planDistance(t, 2, 0);
            const double s = (l1 + l2 + l3) * 0.5;
            triangleArea = std::sqrt((s - l1) * (s - l2) * (s - l3) * s);
        }
        if (centroidDistance > FAR_FIELD_DISTANCE && triangleArea <= FAR_FIELD_AREA) {
            const double zc = (zr.z[0] + zr.z[1] + zr.z[2]) / 3.0;
            pending.push_back(
                {binIndex, true,
                 farField(triangleArea, centroidDistance, zc, stationLevel, parameters),
                 NearFieldForm::Land});
        } else {
            const NearFieldForm form = addNearFieldPrisms(t, seaVertexCount, stationLevel, prisms);
            pending.push_back({binIndex, false, 0.0, form});
        }
        if (pending.size() == TRIANGLES_PER_BATCH)
            addPending();
    }

    addPending();

    events.phaseEnded(ComputationPhase::TerrainCorrection);
    return sum;
}

}  // namespace korvel
