#include "gravity/TrianglePrisms.hpp"

namespace korvel {

Heights relativeHeights(const PlanTriangle& t, double stationLevel) {
    return {{t.z[0] - stationLevel, t.z[1] - stationLevel, t.z[2] - stationLevel}};
}

namespace {

// All three vertices at sea level, which lies stationLevel below the station level.
Heights seaLevelHeights(double stationLevel) {
    return {{-stationLevel, -stationLevel, -stationLevel}};
}

// Where sea level cuts a triangle, carrying heights above the station level of the terrain
// (top) and of sea level (sea) at each vertex: a moved vertex lies on sea
// level, its sea height interpolated with its plan position.
struct CurvedCorner {
    PlanTriangle plan;
    double top[3];
    double sea[3];
};

CurvedCorner curvedSeaLevelCorner(const PlanTriangle& t, const double top[3], const double sea[3],
                                  int seaVertexCount) {
    CurvedCorner c{t, {top[0], top[1], top[2]}, {sea[0], sea[1], sea[2]}};
    PlanTriangle& corner = c.plan;
    constexpr int PAIRS[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& pair : PAIRS) {
        const int p = pair[0];
        const int q = pair[1];
        const bool crossed =
            (corner.z[p] < 0.0 && corner.z[q] > 0.0) || (corner.z[p] > 0.0 && corner.z[q] < 0.0);
        if (!crossed)
            continue;
        const bool pMoves = seaVertexCount == 1 ? corner.z[p] > 0.0 : corner.z[p] < 0.0;
        const int j = pMoves ? p : q;  // moves
        const int k = pMoves ? q : p;  // stays
        const double w = corner.z[k] / (corner.z[k] - corner.z[j]);
        corner.x[j] = corner.x[k] * (1.0 - w) + corner.x[j] * w;
        corner.y[j] = corner.y[k] * (1.0 - w) + corner.y[j] * w;
        corner.z[j] = 0.0;
        c.sea[j] = c.sea[k] * (1.0 - w) + c.sea[j] * w;
        c.top[j] = c.sea[j];
    }
    return c;
}

// The corner of a triangle that is cut by sea level: the submerged corner when
// one vertex lies below sea level, the emergent corner when two do. Each edge
// that sea level crosses (one end below 0, the other above) is shortened to
// the point where it meets sea level, by moving the end on the other side from
// the lone vertex. The edges are taken in the order (1,2), (2,3), (1,3); a moved
// vertex lies at 0 and so crosses nothing afterwards.
PlanTriangle seaLevelCorner(const PlanTriangle& t, int seaVertexCount) {
    const double none[3] = {0.0, 0.0, 0.0};
    return curvedSeaLevelCorner(t, none, none, seaVertexCount).plan;
}

}  // namespace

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
            return NearFieldForm::Land;
        case 3:
            prisms.add(t, sea.z);
            return NearFieldForm::UnderWater;
        case 1: {
            const PlanTriangle b = seaLevelCorner(t, seaVertexCount);
            const Heights zrB = relativeHeights(b, stationLevel);
            prisms.add(b, zrB.z);
            prisms.add(b, sea.z);
            return NearFieldForm::SubmergedCorner;
        }
        default: {
            const PlanTriangle b = seaLevelCorner(t, seaVertexCount);
            const Heights zrB = relativeHeights(b, stationLevel);
            prisms.add(b, zrB.z);
            prisms.add(t, sea.z);
            prisms.add(b, sea.z);
            return NearFieldForm::EmergentCorner;
        }
    }
}

NearFieldForm addCurvedNearFieldPrisms(const PlanTriangle& t, const double top[3],
                                       const double sea[3], int seaVertexCount,
                                       StationPrisms& prisms) {
    const bool noVertexAboveSea = t.z[0] <= 0.0 && t.z[1] <= 0.0 && t.z[2] <= 0.0;
    if (seaVertexCount == 2 && noVertexAboveSea)
        seaVertexCount = 3;

    prisms.add(t, top);
    switch (seaVertexCount) {
        case 0:
            return NearFieldForm::Land;
        case 3:
            prisms.add(t, sea);
            return NearFieldForm::UnderWater;
        case 1: {
            const CurvedCorner b = curvedSeaLevelCorner(t, top, sea, seaVertexCount);
            prisms.add(b.plan, b.top);
            prisms.add(b.plan, b.sea);
            return NearFieldForm::SubmergedCorner;
        }
        default: {
            const CurvedCorner b = curvedSeaLevelCorner(t, top, sea, seaVertexCount);
            prisms.add(b.plan, b.top);
            prisms.add(t, sea);
            prisms.add(b.plan, b.sea);
            return NearFieldForm::EmergentCorner;
        }
    }
}

double nearField(NearFieldForm form, const double* p, double rho, double rhoW) {
    const double G = GRAVITY_FACTOR;
    switch (form) {
        case NearFieldForm::Land:
            return p[0] * rho * G;
        case NearFieldForm::UnderWater:
            return p[0] * (rho - rhoW) * G + p[1] * rhoW * G;
        case NearFieldForm::SubmergedCorner:
            return p[0] * rho * G - p[1] * rhoW * G + p[2] * rhoW * G;
        case NearFieldForm::EmergentCorner:
            return p[0] * (rho - rhoW) * G + p[1] * rhoW * G + p[2] * rhoW * G - p[3] * rhoW * G;
    }
    return 0.0;
}

int prismCount(NearFieldForm form) {
    switch (form) {
        case NearFieldForm::Land:
            return 1;
        case NearFieldForm::UnderWater:
            return 2;
        case NearFieldForm::SubmergedCorner:
            return 3;
        case NearFieldForm::EmergentCorner:
            return 4;
    }
    return 0;
}

}  // namespace korvel
