#include "terrain/RasterTerrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "gravity/TrianglePrisms.hpp"
#include "terrain/CurvedEarth.hpp"

namespace korvel::terrain {

RasterWorkspace::RasterWorkspace() = default;
RasterWorkspace::~RasterWorkspace() = default;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Triangles whose prisms are evaluated together (at most four prisms each).
constexpr std::size_t TRIANGLES_PER_BATCH = 256;

// A triangle until its prisms are evaluated: its bin and how its prisms combine.
struct PendingTriangle {
    int binIndex;
    NearFieldForm form;
    bool capped;  // a last prism, to the spherical cap, is taken off
};

// The moments of one cell (the raster's cell column c, row r) about the level
// `base`: its top is four triangles through the centre at the mean m of the
// corners. With the corners' deviations d0..d3 from m (clockwise from the
// cell's first node, at (-1/2, -1/2), (1/2, -1/2), (1/2, 1/2), (-1/2, 1/2)
// about the centre, in node units) and 0 at the centre, the integrals over
// the four triangles are, exactly:
//   of d^2:      sum over the edges of (d_k^2 + d_k d_k+1 + d_k+1^2) / 24,
//   of d u:      (d1 + d2 - d0 - d3) / 24,
//   of d^2 u:    (3 (d1^2 + d2^2 - d0^2 - d3^2) + 2 (d1 d2 - d0 d3)) / 120,
// and likewise along v (the corners rotated). With h = (m - base) + d, the
// integral of h^2 is the first plus (m - base)^2, and of h^2 u twice (m -
// base) times the second plus the third.
BlockMoments cellMoments(double z00, double z10, double z11, double z01, double base, double column,
                         double row) {
    BlockMoments m;
    m.cells = 1.0;
    const double mean = (z00 + z10 + z11 + z01) * 0.25;
    const double d0 = z00 - mean, d1 = z10 - mean, d2 = z11 - mean, d3 = z01 - mean;
    constexpr double ONE_24TH = 1.0 / 24.0;
    constexpr double ONE_120TH = 1.0 / 120.0;
    const double s0 = d0 * d0, s1 = d1 * d1, s2 = d2 * d2, s3 = d3 * d3;
    const double p01 = d0 * d1, p12 = d1 * d2, p23 = d2 * d3, p30 = d3 * d0;
    const double squares = (2.0 * (s0 + s1 + s2 + s3) + (p01 + p12 + p23 + p30)) * ONE_24TH;
    const double alongU = (d1 + d2 - d0 - d3) * ONE_24TH;
    const double alongV = (d2 + d3 - d0 - d1) * ONE_24TH;
    const double squaresU = (3.0 * (s1 + s2 - s0 - s3) + 2.0 * (p12 - p30)) * ONE_120TH;
    const double squaresV = (3.0 * (s2 + s3 - s0 - s1) + 2.0 * (p23 - p01)) * ONE_120TH;
    const double offset = mean - base;
    m.h = offset;
    m.q = squares + offset * offset;
    m.qColumn = 2.0 * offset * alongU + squaresU + (column + 0.5) * m.q;
    m.qRow = 2.0 * offset * alongV + squaresV + (row + 0.5) * m.q;
    m.lowest = std::min(std::min(z00, z10), std::min(z11, z01));
    return m;
}

// Adds the moments of a set of cells to those of another.
void accumulate(BlockMoments& into, const BlockMoments& part) {
    into.complete = into.complete && part.complete;
    if (part.cells == 0.0)
        return;
    into.lowest = into.cells == 0.0 ? part.lowest : std::min(into.lowest, part.lowest);
    into.cells += part.cells;
    into.h += part.h;
    into.q += part.q;
    into.qColumn += part.qColumn;
    into.qRow += part.qRow;
}

// Floor division by a power of two for negative indices too.
std::int64_t blockOf(std::int64_t cell, int level) {
    return cell >= 0 ? cell >> level : -((-cell - 1) >> level) - 1;
}

// One station's evaluation: the window, its node positions, the moments of
// its blocks, and the prisms as they are collected.
class StationTerrain {
  public:
    StationTerrain(const DemWindow& window, const NodeFrame& frame, const RasterStation& station,
                   const Grading& grading, std::vector<double>& east, std::vector<double>& north,
                   std::vector<std::vector<BlockMoments>>& levels, PrismBatch& batch)
        : w_(window),
          frame_(frame),
          s_(station),
          g_(grading),
          east_(east),
          north_(north),
          levels_(levels),
          prisms_(PrismOptions{true, grading.kernelPath}, batch) {
        stationLevel_ = station.elevationKm >= 0.0 ? station.elevationKm : 0.0;
        radius_ = station.radiusKm;
        inner_ = station.innerRadiusKm;
        if (station.earthRadiusKm > 0.0)
            earth_.emplace(station.earthRadiusKm, stationLevel_);
        const std::size_t nodes = static_cast<std::size_t>(w_.columns * w_.rows);
        east_.assign(nodes, NaN);
        north_.assign(nodes, NaN);
        pending_.reserve(TRIANGLES_PER_BATCH);
        prisms_.reserve(4 * TRIANGLES_PER_BATCH);
    }

    RasterCorrection run();

  private:
    struct Point {
        double east;
        double north;
        double z;
    };

    // The first and one past the last cell of the window (global indices).
    std::int64_t firstCellColumn() const { return w_.firstColumn; }
    std::int64_t endCellColumn() const { return w_.firstColumn + w_.columns - 1; }
    std::int64_t firstCellRow() const { return w_.firstRow; }
    std::int64_t endCellRow() const { return w_.firstRow + w_.rows - 1; }

    void position(std::int64_t column, std::int64_t row, double& east, double& north) {
        if (!w_.holds(column, row)) {
            frame_.place(column, row, east, north);
            return;
        }
        const std::size_t k =
            static_cast<std::size_t>((row - w_.firstRow) * w_.columns + (column - w_.firstColumn));
        if (std::isnan(east_[k]))
            frame_.place(column, row, east_[k], north_[k]);
        east = east_[k];
        north = north_[k];
    }
    Point node(std::int64_t column, std::int64_t row) {
        Point p;
        position(column, row, p.east, p.north);
        p.z = w_.holds(column, row) ? w_.at(column, row) : NaN;
        return p;
    }

    void buildMoments();
    const BlockMoments* moments(int level, std::int64_t blockColumn, std::int64_t blockRow) const;
    void visit(int level, std::int64_t blockColumn, std::int64_t blockRow);
    void cell(std::int64_t column, std::int64_t row);
    void refinedCell(std::int64_t column, std::int64_t row, const Point corner[4]);
    void block(const Point corner[4], double height, double cells);
    void firstMoment(const BlockMoments& m, const double east[4], const double north[4],
                     double size, double firstColumn, double firstRow);
    void triangle(const Point& a, const Point& b, const Point& c);
    struct CurvedVertex {
        double east, north, x, y, z, top, sea, cap;
    };
    CurvedVertex curvedVertex(const Point& p) const;
    void curvedTriangle(const Point& a, const Point& b, const Point& c);
    void curvedTriangle(const CurvedVertex& a, const CurvedVertex& b, const CurvedVertex& c);
    void curvedBlock(const Point corner[4], const BlockMoments& m);
    void flush();

    const DemWindow& w_;
    const NodeFrame& frame_;
    const RasterStation& s_;
    const Grading& g_;
    std::vector<double>& east_;
    std::vector<double>& north_;
    std::vector<std::vector<BlockMoments>>& levels_;
    StationPrisms prisms_;
    std::vector<PendingTriangle> pending_;
    double stationLevel_ = 0.0;
    double radius_ = 0.0;
    double inner_ = 0.0;
    std::optional<CurvedEarth> earth_;
    std::int64_t stationCellColumn_ = 0;
    std::int64_t stationCellRow_ = 0;
    int topLevel_ = 0;
    // The blocks of each level that the window reaches: the first block's
    // column and row, and how many a row and a column.
    struct LevelExtent {
        std::int64_t firstColumn = 0, firstRow = 0, columns = 0, rows = 0;
    };
    std::array<LevelExtent, 64> extents_{};
    double missingArea_ = 0.0;  // km^2 of cells of the circle without data
    RasterCorrection result_;
};

// Squared plan distance of a point from the station.
double distanceSquared(double east, double north) {
    return east * east + north * north;
}

// Distance from the station (the origin) to the segment a-b.
double segmentDistance(double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? -(ax * dx + ay * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::sqrt(distanceSquared(ax + t * dx, ay + t * dy));
}

// Nearest distance from the station to the quadrilateral with corners in
// order (0 when the station lies inside it).
double nearestDistance(const double east[4], const double north[4]) {
    bool inside = true;
    double sign = 0.0;
    double nearest = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        const double cross = east[k] * north[n] - east[n] * north[k];
        if (cross != 0.0) {
            if (sign == 0.0)
                sign = cross > 0.0 ? 1.0 : -1.0;
            else if ((cross > 0.0) != (sign > 0.0))
                inside = false;
        }
        nearest = std::min(nearest, segmentDistance(east[k], north[k], east[n], north[n]));
    }
    return inside ? 0.0 : nearest;
}

// Plan area of the quadrilateral, km^2.
double quadrilateralArea(const double east[4], const double north[4]) {
    double twice = 0.0;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        twice += east[k] * north[n] - east[n] * north[k];
    }
    return std::fabs(twice) * 0.5;
}

void StationTerrain::buildMoments() {
    const std::int64_t cellColumns = std::max<std::int64_t>(w_.columns - 1, 0);
    const std::int64_t cellRows = std::max<std::int64_t>(w_.rows - 1, 0);
    // The top level's blocks are as large as the window, so that at most two
    // of them a side cover it wherever the alignment falls.
    topLevel_ = 0;
    while ((std::int64_t{1} << topLevel_) < std::max(cellColumns, cellRows))
        ++topLevel_;
    levels_.resize(static_cast<std::size_t>(topLevel_) + 1);
    for (int level = 0; level <= topLevel_; ++level) {
        LevelExtent& e = extents_[static_cast<std::size_t>(level)];
        e.firstColumn = blockOf(firstCellColumn(), level);
        e.firstRow = blockOf(firstCellRow(), level);
        e.columns = blockOf(endCellColumn() - 1, level) - e.firstColumn + 1;
        e.rows = blockOf(endCellRow() - 1, level) - e.firstRow + 1;
    }
    if (topLevel_ == 0)
        return;  // one cell: taken as a cell
    // The cells' moments go straight into the blocks of 2 x 2 cells that
    // hold them; a block with a cell without data, or beyond the window, is
    // incomplete.
    const LevelExtent& pairs = extents_[1];
    std::vector<BlockMoments>& blocks = levels_[1];
    blocks.assign(static_cast<std::size_t>(pairs.columns * pairs.rows), BlockMoments{});
    for (std::int64_t r = 0; r < cellRows; ++r) {
        const double* upper = &w_.elevationKm[static_cast<std::size_t>(r * w_.columns)];
        const double* lower = upper + w_.columns;
        BlockMoments* blockRow = &blocks[static_cast<std::size_t>(
            (blockOf(firstCellRow() + r, 1) - pairs.firstRow) * pairs.columns)];
        for (std::int64_t c = 0; c < cellColumns; ++c) {
            BlockMoments& m = blockRow[blockOf(firstCellColumn() + c, 1) - pairs.firstColumn];
            const double z00 = upper[c], z10 = upper[c + 1], z01 = lower[c], z11 = lower[c + 1];
            if (std::isnan(z00) || std::isnan(z10) || std::isnan(z01) || std::isnan(z11)) {
                m.complete = false;
                continue;
            }
            accumulate(m, cellMoments(z00, z10, z11, z01, stationLevel_,
                                      static_cast<double>(firstCellColumn() + c),
                                      static_cast<double>(firstCellRow() + r)));
        }
    }
    for (BlockMoments& m : blocks)
        m.complete = m.complete && m.cells == 4.0;
    // Each level's block (bc, br) merges the four blocks of the level below;
    // blocks reaching beyond the window are incomplete.
    for (int level = 2; level <= topLevel_; ++level) {
        const LevelExtent& e = extents_[static_cast<std::size_t>(level)];
        const std::int64_t c0 = e.firstColumn;
        const std::int64_t r0 = e.firstRow;
        const std::int64_t columns = e.columns;
        const std::int64_t rows = e.rows;
        std::vector<BlockMoments>& here = levels_[static_cast<std::size_t>(level)];
        here.assign(static_cast<std::size_t>(columns * rows), BlockMoments{});
        for (std::int64_t br = 0; br < rows; ++br) {
            for (std::int64_t bc = 0; bc < columns; ++bc) {
                BlockMoments m;
                m.complete = true;
                for (int child = 0; child < 4; ++child) {
                    const BlockMoments* part =
                        moments(level - 1, 2 * (c0 + bc) + child % 2, 2 * (r0 + br) + child / 2);
                    if (part == nullptr) {
                        m.complete = false;
                        continue;
                    }
                    accumulate(m, *part);
                }
                here[static_cast<std::size_t>(br * columns + bc)] = m;
            }
        }
    }
}

const BlockMoments* StationTerrain::moments(int level, std::int64_t blockColumn,
                                            std::int64_t blockRow) const {
    const LevelExtent& e = extents_[static_cast<std::size_t>(level)];
    const std::int64_t c = blockColumn - e.firstColumn;
    const std::int64_t r = blockRow - e.firstRow;
    if (c < 0 || r < 0 || c >= e.columns || r >= e.rows)
        return nullptr;
    return &levels_[static_cast<std::size_t>(level)][static_cast<std::size_t>(r * e.columns + c)];
}

void StationTerrain::triangle(const Point& a, const Point& b, const Point& c) {
    if (earth_) {
        curvedTriangle(a, b, c);
        return;
    }
    PlanTriangle t{{a.east, b.east, c.east}, {a.north, b.north, c.north}, {a.z, b.z, c.z}};
    int seaVertices = 0;
    for (double z : t.z)
        seaVertices += z < 0.0 ? 1 : 0;  // a vertex exactly at sea level is dry
    const double xc = (t.x[0] + t.x[1] + t.x[2]) / 3.0;
    const double yc = (t.y[0] + t.y[1] + t.y[2]) / 3.0;
    const double centroid = std::sqrt(xc * xc + yc * yc);
    const int bin = std::min(static_cast<int>(std::trunc(centroid) + 1.0), MAX_BINS);
    const NearFieldForm form = addNearFieldPrisms(t, seaVertices, stationLevel_, prisms_);
    result_.prisms += prismCount(form);
    pending_.push_back({bin, form, false});
    if (pending_.size() == TRIANGLES_PER_BATCH)
        flush();
}

// The histogram's bin of a triangle by the distance of its centroid in the
// frame.
int binOf(const double east[3], const double north[3]) {
    const double xc = (east[0] + east[1] + east[2]) / 3.0;
    const double yc = (north[0] + north[1] + north[2]) / 3.0;
    const double centroid = std::sqrt(xc * xc + yc * yc);
    return std::min(static_cast<int>(std::trunc(centroid) + 1.0), MAX_BINS);
}

// A vertex on the sphere: its frame position, its plan position on its
// vertical, and the heights there of the terrain, sea level and the cap.
StationTerrain::CurvedVertex StationTerrain::curvedVertex(const Point& p) const {
    CurvedVertex v;
    v.east = p.east;
    v.north = p.north;
    v.z = p.z;
    const double arc = std::sqrt(distanceSquared(p.east, p.north));
    const double scale = earth_->planScale(arc);
    const double plan = arc * scale;
    v.x = p.east * scale;
    v.y = p.north * scale;
    v.top = earth_->heightAbove(p.z, plan);
    v.sea = earth_->heightAbove(0.0, plan);
    v.cap = earth_->heightAbove(stationLevel_, plan);
    return v;
}

// A triangle on the sphere: its vertices on their verticals (plan positions
// scaled from the frame's), the terrain's and sea level's heights there, and
// the prism to the cap taken off.
void StationTerrain::curvedTriangle(const Point& a, const Point& b, const Point& c) {
    curvedTriangle(curvedVertex(a), curvedVertex(b), curvedVertex(c));
}

void StationTerrain::curvedTriangle(const CurvedVertex& a, const CurvedVertex& b,
                                    const CurvedVertex& c) {
    const CurvedVertex* v[3] = {&a, &b, &c};
    PlanTriangle t;
    double east[3], north[3], top[3], sea[3], cap[3];
    int seaVertices = 0;
    for (int k = 0; k < 3; ++k) {
        east[k] = v[k]->east;
        north[k] = v[k]->north;
        t.x[k] = v[k]->x;
        t.y[k] = v[k]->y;
        t.z[k] = v[k]->z;
        top[k] = v[k]->top;
        sea[k] = v[k]->sea;
        cap[k] = v[k]->cap;
        seaVertices += v[k]->z < 0.0 ? 1 : 0;  // a vertex exactly at sea level is dry
    }
    const NearFieldForm form = addCurvedNearFieldPrisms(t, top, sea, seaVertices, prisms_);
    prisms_.add(t, cap);
    result_.prisms += prismCount(form) + 1;
    pending_.push_back({binOf(east, north), form, true});
    if (pending_.size() == TRIANGLES_PER_BATCH)
        flush();
}

// A merged block on the sphere: a uniform layer at one elevation Hb over the
// block's plan, following the Earth, as two triangles from the cap to it.
// Hb is the elevation whose height at the block's centre is the root mean
// square of the block's heights there (signed as their mean), which keeps the
// leading term of the block's attraction, top^2 - cap^2, and gives the
// block's own elevation where the block is level.
void StationTerrain::curvedBlock(const Point corner[4], const BlockMoments& m) {
    double x[4], y[4], plan[4];
    double ce = 0.0, cn = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double arc = std::sqrt(distanceSquared(corner[k].east, corner[k].north));
        const double scale = earth_->planScale(arc);
        x[k] = corner[k].east * scale;
        y[k] = corner[k].north * scale;
        plan[k] = arc * scale;
        ce += corner[k].east * 0.25;
        cn += corner[k].north * 0.25;
    }
    const double centreArc = std::sqrt(distanceSquared(ce, cn));
    const double centrePlan = centreArc * earth_->planScale(centreArc);
    // The block's mean elevation and the spread about it, from its moments
    // about the station level.
    const double offset = m.h / m.cells;
    const double mean = stationLevel_ + offset;
    const double spread = std::max(m.q / m.cells - offset * offset, 0.0);
    const double meanHeight = earth_->heightAbove(mean, centrePlan);
    const double rms = std::sqrt(spread + meanHeight * meanHeight);
    const double layer = mean + (std::copysign(rms, meanHeight) - meanHeight) /
                                    earth_->heightPerElevation(mean, centrePlan);
    constexpr int HALVES[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& half : HALVES) {
        PlanTriangle t;
        double top[3], cap[3], east[3], north[3];
        for (int k = 0; k < 3; ++k) {
            const int n = half[k];
            t.x[k] = x[n];
            t.y[k] = y[n];
            t.z[k] = layer;
            top[k] = earth_->heightAbove(layer, plan[n]);
            cap[k] = earth_->heightAbove(stationLevel_, plan[n]);
            east[k] = corner[n].east;
            north[k] = corner[n].north;
        }
        prisms_.add(t, top);
        prisms_.add(t, cap);
        result_.prisms += 2;
        pending_.push_back({binOf(east, north), NearFieldForm::Land, true});
        if (pending_.size() == TRIANGLES_PER_BATCH)
            flush();
    }
    result_.cells += static_cast<std::int64_t>(m.cells);
}

void StationTerrain::flush() {
    prisms_.evaluate();
    std::size_t next = 0;
    for (const PendingTriangle& t : pending_) {
        double p[4] = {};
        const int count = prismCount(t.form);
        for (int k = 0; k < count; ++k)
            p[k] = prisms_.value(next++);
        double g = nearField(t.form, p, s_.rockDensity, s_.waterDensity);
        if (t.capped)
            g -= prisms_.value(next++) * s_.rockDensity * GRAVITY_FACTOR;
        result_.terrainCorrection += g;
        result_.histogram.binContribution[t.binIndex] += g;
        result_.histogram.binTriangles[t.binIndex] += 1.0;
    }
    pending_.clear();
    prisms_.clear();
}

// A merged block: a flat top at the root mean square height above the
// station level, over the block's plan, as two triangles (a flat top has no
// diagonal to choose).
void StationTerrain::block(const Point corner[4], double height, double cells) {
    Point c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = {corner[k].east, corner[k].north, stationLevel_ + height};
    triangle(c[0], c[1], c[2]);
    triangle(c[0], c[2], c[3]);
    result_.cells += static_cast<std::int64_t>(cells);
}

// The flat top at the root mean square height Q^(1/2) puts the block's mass
// as if h^2 were spread evenly over it; where h^2 grows across the block, its
// centroid lies off the block's centre. The column's attraction per area,
// G rho (1/r - (r^2 + q)^(-1/2)), changes with q at the rate
// G rho (r^2 + q)^(-3/2) / 2, whose gradient at the centre (X, Y) is
// -3/2 G rho (X, Y) (X^2 + Y^2 + Q)^(-5/2); times the first moment of q about
// the centre it is the first-order correction. The moments are taken in node
// units and carried into the station frame through the block's own axes.
void StationTerrain::firstMoment(const BlockMoments& m, const double east[4], const double north[4],
                                 double size, double firstColumn, double firstRow) {
    const double centreColumn = firstColumn + 0.5 * size;
    const double centreRow = firstRow + 0.5 * size;
    const double momentU = m.qColumn - centreColumn * m.q;
    const double momentV = m.qRow - centreRow * m.q;
    // The block's axes in the frame, km per node, and its area per node.
    const double eastU = ((east[1] - east[0]) + (east[2] - east[3])) / (2.0 * size);
    const double northU = ((north[1] - north[0]) + (north[2] - north[3])) / (2.0 * size);
    const double eastV = ((east[3] - east[0]) + (east[2] - east[1])) / (2.0 * size);
    const double northV = ((north[3] - north[0]) + (north[2] - north[1])) / (2.0 * size);
    const double area = std::fabs(eastU * northV - eastV * northU);
    const double momentEast = area * (eastU * momentU + eastV * momentV);
    const double momentNorth = area * (northU * momentU + northV * momentV);
    const double x = (east[0] + east[1] + east[2] + east[3]) * 0.25;
    const double y = (north[0] + north[1] + north[2] + north[3]) * 0.25;
    const double d = x * x + y * y + m.q / m.cells;
    const double g = -1.5 * GRAVITY_FACTOR * s_.rockDensity * (x * momentEast + y * momentNorth) /
                     (d * d * std::sqrt(d));
    const int bin =
        std::min(static_cast<int>(std::trunc(std::sqrt(x * x + y * y)) + 1.0), MAX_BINS);
    result_.terrainCorrection += g;
    result_.histogram.binContribution[bin] += g;
}

void StationTerrain::visit(int level, std::int64_t blockColumn, std::int64_t blockRow) {
    const std::int64_t size = std::int64_t{1} << level;
    const std::int64_t c0 = blockColumn * size;
    const std::int64_t r0 = blockRow * size;
    // Blocks (and cells) that lie beyond the window hold no node of it.
    if (c0 >= endCellColumn() || r0 >= endCellRow() || c0 + size <= firstCellColumn() ||
        r0 + size <= firstCellRow())
        return;
    if (level == 0) {
        cell(c0, r0);
        return;
    }
    // The block's corners, clockwise from its first node.
    Point corner[4] = {node(c0, r0), node(c0 + size, r0), node(c0 + size, r0 + size),
                       node(c0, r0 + size)};
    double east[4], north[4];
    double farthest = 0.0, longest = 0.0;
    for (int k = 0; k < 4; ++k) {
        east[k] = corner[k].east;
        north[k] = corner[k].north;
        farthest = std::max(farthest, std::sqrt(distanceSquared(east[k], north[k])));
    }
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        longest =
            std::max(longest, std::sqrt(distanceSquared(east[n] - east[k], north[n] - north[k])));
    }
    const double nearest = nearestDistance(east, north);
    if (!(nearest < radius_))
        return;  // wholly outside the circle
    if (inner_ > 0.0 && farthest <= inner_)
        return;  // wholly inside the inner zone
    const BlockMoments* m = moments(level, blockColumn, blockRow);
    // Whole: far enough against its size, wholly inside the circle, every
    // cell with data and none under the sea.
    if (m != nullptr && m->complete && m->lowest >= 0.0 &&
        nearest >= g_.blockDistanceRatio * longest && farthest < radius_ && nearest >= inner_) {
        if (earth_)
            curvedBlock(corner, *m);
        else
            block(corner, std::sqrt(m->q / m->cells), m->cells);
        if (g_.firstMomentCorrection)
            firstMoment(*m, east, north, static_cast<double>(size), static_cast<double>(c0),
                        static_cast<double>(r0));
        return;
    }
    for (int child = 0; child < 4; ++child)
        visit(level - 1, 2 * blockColumn + child % 2, 2 * blockRow + child / 2);
}

void StationTerrain::cell(std::int64_t column, std::int64_t row) {
    const Point corner[4] = {node(column, row), node(column + 1, row), node(column + 1, row + 1),
                             node(column, row + 1)};
    double east[4], north[4];
    for (int k = 0; k < 4; ++k) {
        east[k] = corner[k].east;
        north[k] = corner[k].north;
    }
    const double ce = (east[0] + east[1] + east[2] + east[3]) * 0.25;
    const double cn = (north[0] + north[1] + north[2] + north[3]) * 0.25;
    // A cell belongs to the circle when its centre does.
    if (!(distanceSquared(ce, cn) < radius_ * radius_))
        return;
    if (inner_ > 0.0 && distanceSquared(ce, cn) < inner_ * inner_)
        return;  // in the inner zone
    const bool hasData = !std::isnan(corner[0].z) && !std::isnan(corner[1].z) &&
                         !std::isnan(corner[2].z) && !std::isnan(corner[3].z);
    if (!hasData) {
        missingArea_ += quadrilateralArea(east, north);
        return;
    }
    ++result_.cells;
    const bool near = inner_ == 0.0 && std::abs(column - stationCellColumn_) <= 1 &&
                      std::abs(row - stationCellRow_) <= 1;
    if (near) {
        refinedCell(column, row, corner);
        return;
    }
    const Point centre{ce, cn, (corner[0].z + corner[1].z + corner[2].z + corner[3].z) * 0.25};
    if (earth_) {
        // (each vertex placed on the sphere once for the cell's four triangles)
        const CurvedVertex v[5] = {curvedVertex(corner[0]), curvedVertex(corner[1]),
                                   curvedVertex(corner[2]), curvedVertex(corner[3]),
                                   curvedVertex(centre)};
        for (int k = 0; k < 4; ++k)
            curvedTriangle(v[k], v[(k + 1) % 4], v[4]);
        return;
    }
    for (int k = 0; k < 4; ++k)
        triangle(corner[k], corner[(k + 1) % 4], centre);
}

// A cell next to the station: sub-cells of its bilinear surface, each split
// through its centre as a cell is; the sub-cell that holds the station is
// split through the station point instead, at its surveyed elevation, so that
// the station lies on the surface.
void StationTerrain::refinedCell(std::int64_t column, std::int64_t row, const Point corner[4]) {
    const int m = std::max(g_.nearSubdivision, 1);
    const bool holdsStation = column == stationCellColumn_ && row == stationCellRow_;
    const int stationI = std::clamp(
        static_cast<int>(std::floor((s_.column - static_cast<double>(column)) * m)), 0, m - 1);
    const int stationJ =
        std::clamp(static_cast<int>(std::floor((s_.row - static_cast<double>(row)) * m)), 0, m - 1);
    auto at = [&](int i, int j) {
        const double u = static_cast<double>(i) / m;
        const double v = static_cast<double>(j) / m;
        const double w00 = (1.0 - u) * (1.0 - v), w10 = u * (1.0 - v), w11 = u * v,
                     w01 = (1.0 - u) * v;
        return Point{w00 * corner[0].east + w10 * corner[1].east + w11 * corner[2].east +
                         w01 * corner[3].east,
                     w00 * corner[0].north + w10 * corner[1].north + w11 * corner[2].north +
                         w01 * corner[3].north,
                     w00 * corner[0].z + w10 * corner[1].z + w11 * corner[2].z + w01 * corner[3].z};
    };
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < m; ++i) {
            const Point p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (holdsStation && i == stationI && j == stationJ) {
                const Point station{0.0, 0.0, s_.elevationKm};
                for (int k = 0; k < 4; ++k)
                    triangle(p[k], p[(k + 1) % 4], station);
                continue;
            }
            const Point centre{(p[0].east + p[1].east + p[2].east + p[3].east) * 0.25,
                               (p[0].north + p[1].north + p[2].north + p[3].north) * 0.25,
                               (p[0].z + p[1].z + p[2].z + p[3].z) * 0.25};
            for (int k = 0; k < 4; ++k)
                triangle(p[k], p[(k + 1) % 4], centre);
        }
    }
}

RasterCorrection StationTerrain::run() {
    // (a station whose cell is not in the window, or has a corner without
    // data, has no DEM value)
    result_.demElevationKm = bilinearElevation(w_, s_.column, s_.row);
    if (std::isnan(result_.demElevationKm) && inner_ == 0.0) {
        result_.status = RasterStatus::NoDemAtStation;
        return result_;
    }
    stationCellColumn_ = static_cast<std::int64_t>(std::floor(s_.column));
    stationCellRow_ = static_cast<std::int64_t>(std::floor(s_.row));

    buildMoments();
    const std::int64_t bc0 = blockOf(firstCellColumn(), topLevel_);
    const std::int64_t bc1 = blockOf(endCellColumn() - 1, topLevel_);
    const std::int64_t br0 = blockOf(firstCellRow(), topLevel_);
    const std::int64_t br1 = blockOf(endCellRow() - 1, topLevel_);
    for (std::int64_t br = br0; br <= br1; ++br) {
        for (std::int64_t bc = bc0; bc <= bc1; ++bc)
            visit(topLevel_, bc, br);
    }
    flush();
    result_.missingFraction =
        missingArea_ / (std::numbers::pi * (radius_ * radius_ - inner_ * inner_));
    return result_;
}

}  // namespace

double bilinearElevation(const DemWindow& window, double column, double row) {
    const double cf = std::floor(column);
    const double rf = std::floor(row);
    if (!(std::fabs(cf) < 9.0e15 && std::fabs(rf) < 9.0e15))
        return NaN;
    const auto c = static_cast<std::int64_t>(cf);
    const auto r = static_cast<std::int64_t>(rf);
    if (!window.holds(c, r) || !window.holds(c + 1, r + 1))
        return NaN;
    const double z00 = window.at(c, r), z10 = window.at(c + 1, r), z01 = window.at(c, r + 1),
                 z11 = window.at(c + 1, r + 1);
    const double u = column - cf;
    const double v = row - rf;
    // NaN corners make NaN.
    return (1.0 - v) * ((1.0 - u) * z00 + u * z10) + v * ((1.0 - u) * z01 + u * z11);
}

RasterCorrection rasterTerrainCorrection(const DemWindow& window, const NodeFrame& frame,
                                         const RasterStation& station, const Grading& grading,
                                         RasterWorkspace& workspace) {
    if (window.columns < 2 || window.rows < 2) {
        RasterCorrection none;
        none.status = RasterStatus::NoDemAtStation;
        none.demElevationKm = NaN;
        return none;
    }
    StationTerrain terrain(window, frame, station, grading, workspace.east_, workspace.north_,
                           workspace.levels_, workspace.batch_);
    return terrain.run();
}

}  // namespace korvel::terrain
