#include "gravity/TerrainCorrection.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "gravity/PrismKernel.hpp"

namespace korvel {

namespace {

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
    StationPrisms(bool batched, KernelPath path, PrismBatch& batch)
        : batched_(batched), path_(path), batch_(batch) {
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

// How a near-field triangle's prisms combine: rock density between the
// station level and the terrain surface, less the water density wherever the
// space between the sea floor and sea level is water. A water body's
// attraction is the prism down to the sea floor less the prism down to sea
// level over the same plan.
enum class NearFieldForm {
    LAND,              // the triangle's prism
    UNDER_WATER,       // the triangle's prism, and the sea-level prism of the triangle
    SUBMERGED_CORNER,  // the triangle's prism; the corner B's prism and sea-level prism
    EMERGENT_CORNER,   // the triangle's; B's; the triangle's at sea level; B's at sea level
};

// The prisms of one near-field triangle, added to `prisms` in the order its
// combination takes them; returns the form.
NearFieldForm addNearFieldPrisms(const PlanTriangle& t, int seaVertexCount, double stationLevel,
                                 StationPrisms& prisms) {
    const Heights zr = relativeHeights(t, stationLevel);
    const Heights sea = seaLevelHeights(stationLevel);

    // Two vertices below sea level and the third exactly at it: no edge is
    // crossed and the emergent corner has no area, so the triangle lies wholly
    // under water.
    const bool noVertexAboveSea = t.z[0] <= 0.0 && t.z[1] <= 0.0 && t.z[2] <= 0.0;
    if (seaVertexCount == 2 && noVertexAboveSea) {
        seaVertexCount = 3;
    }

    prisms.add(t, zr.z);
    switch (seaVertexCount) {
        case 0:
            return NearFieldForm::LAND;
        case 3:
            prisms.add(t, sea.z);
            return NearFieldForm::UNDER_WATER;
        case 1: {
            const PlanTriangle b = seaLevelCorner(t, seaVertexCount);
            const Heights zrB = relativeHeights(b, stationLevel);
            prisms.add(b, zrB.z);
            prisms.add(b, sea.z);
            return NearFieldForm::SUBMERGED_CORNER;
        }
        default: {
            const PlanTriangle b = seaLevelCorner(t, seaVertexCount);
            const Heights zrB = relativeHeights(b, stationLevel);
            prisms.add(b, zrB.z);
            prisms.add(t, sea.z);
            prisms.add(b, sea.z);
            return NearFieldForm::EMERGENT_CORNER;
        }
    }
}

// The near-field contribution of one triangle, mGal, from the values p of its
// prisms in the order addNearFieldPrisms gave them.
double nearField(NearFieldForm form, const double* p, const TerrainParameters& parameters) {
    const double rho = parameters.rockDensity;
    const double rhoW = parameters.waterDensity;
    const double G = GRAVITY_FACTOR;
    switch (form) {
        case NearFieldForm::LAND:
            return p[0] * rho * G;
        case NearFieldForm::UNDER_WATER:
            return p[0] * (rho - rhoW) * G + p[1] * rhoW * G;
        case NearFieldForm::SUBMERGED_CORNER:
            return p[0] * rho * G - p[1] * rhoW * G + p[2] * rhoW * G;
        case NearFieldForm::EMERGENT_CORNER:
            return p[0] * (rho - rhoW) * G + p[1] * rhoW * G + p[2] * rhoW * G - p[3] * rhoW * G;
    }
    return 0.0;
}

// Prisms per near-field form.
int prismCount(NearFieldForm form) {
    switch (form) {
        case NearFieldForm::LAND:
            return 1;
        case NearFieldForm::UNDER_WATER:
            return 2;
        case NearFieldForm::SUBMERGED_CORNER:
            return 3;
        case NearFieldForm::EMERGENT_CORNER:
            return 4;
    }
    return 0;
}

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
    return sumTerrainCorrection(surface, parameters, events, batch);
}

TerrainCorrectionSum sumTerrainCorrection(const Triangulation& surface,
                                          const TerrainParameters& parameters,
                                          ComputationEvents& events, PrismBatch& batch) {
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
    StationPrisms prisms(parameters.batchPrisms, parameters.kernelPath, batch);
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
                triangleGravity = nearField(triangle.form, p, parameters);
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
        if (!(centroidDistance < parameters.maxRadius))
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
                 NearFieldForm::LAND});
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
