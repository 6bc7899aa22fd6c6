#include "gravity/PrismKernel.hpp"

#include "gravity/PrismKernelPaths.hpp"

#include <cmath>

namespace korvel {

namespace {

// Prisms per vector of the widest path: batches are padded to a multiple.
constexpr std::size_t WIDEST_VECTOR = 8;

KernelPath detectKernelPath() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return KernelPath::AVX512;
    if (__builtin_cpu_supports("avx2"))
        return KernelPath::AVX2;
    return KernelPath::SCALAR;
}

// Forms of evaluation (PrismBatch::FORM_COUNT): the closed form; the product
// rules (as the path functions number them: orders 3 to 8 over the triangle,
// 18 and 28 for order 8 over 4 and 16 parts); the fan rules (their numbers of
// points, 224 and 424 for 24 points on each of 2 and 4 parts).
constexpr int CLOSED_FORM = 0;
constexpr int FIRST_RULE_FORM = 1;
constexpr int RULE_COUNT = 8;
constexpr int RULES[RULE_COUNT] = {3, 4, 5, 6, 7, 8, 18, 28};
constexpr int FIRST_FAN_FORM = FIRST_RULE_FORM + RULE_COUNT;
constexpr int FAN_COUNT = 6;
constexpr int FANS[FAN_COUNT] = {8, 12, 16, 24, 224, 424};
static_assert(FIRST_FAN_FORM + FAN_COUNT == PrismBatch::FORM_COUNT);
// The rule order from which the closed form, which costs about as much as
// the rule of order 6, is cheaper.
constexpr int CLOSED_FORM_COST_ORDER = 6;

// Relative error of the product rule of order N, about RULE_ERROR_SCALE times
// s^(N - 1), s = (longest edge / (2 * nearest vertex distance))^2: the rule
// is exact to degree 2N - 1, of which the factor h^2 takes two. A midpoint
// subdivision divides s by at least SUBDIVISION_S_RATIO for every part (half
// the edges; the nearest vertex of a part no nearer than 0.87 of the
// parent's where s <= 1/4). The same for the fan rule of N points, s taken
// for the edge opposite the station.
constexpr double RULE_ERROR_SCALE = 0.2;
constexpr double SUBDIVISION_S_RATIO = 3.0;
// The relative error sought of a prism value: a tenth of the accuracy sought
// of the sums of a station.
constexpr double TARGET_ERROR = 1e-13;
// The largest s at which each rule of RULES and FANS keeps its error below
// TARGET_ERROR: SUBDIVISION_S_RATIO^depth * (TARGET_ERROR / RULE_ERROR_SCALE)^(1 / (N - 1)).
constexpr double RULE_S_LIMIT[RULE_COUNT] = {
    7.071067811865475e-07, 7.937005259841001e-05, 0.0008408964152537145, 0.003465724215775731,
    0.008908987181403396,  0.017486786215901405,  0.052460358647704215,  0.15738107594311265};
constexpr double FAN_S_LIMIT[FAN_COUNT] = {0.017486786215901405, 0.07615958096191473,
                                           0.15133219579162702,  0.29185867660303944,
                                           1.1674347064121577,   4.669738825648631};
// Relative error of the closed form, about this times (r / longest edge) *
// (r^2 + h^2) / h^2 for the farthest vertex distance r and largest height h:
// the plan and top integrals are sums of edge terms each about r / edge
// times the integral, and cancel to (h / r)^2 of their size.
constexpr double CLOSED_FORM_ERROR_SCALE = 6e-15;
// The product rules are taken only where the nearest vertex lies at least
// the longest edge away (s <= 1/4): the nearest point of the triangle then
// lies no nearer than 0.87 of it, and the integrand is smooth over it.
constexpr double LARGEST_RULE_S = 0.25;

// A prism's form of evaluation, and for a fan form the vertex that is the
// station.
struct Form {
    int form;
    int stationVertex;
};

// The form a prism is evaluated in. A prism with the station as a vertex at
// the station level takes the fan rule of the fewest points whose error is
// below TARGET_ERROR, where there is one (else the closed form). Otherwise the cheapest of the
// product rules and the closed form whose error is below TARGET_ERROR; else
// the closed form or the most subdivided rule, whichever has the smaller
// error. Plain double arithmetic, the same on every path.
Form prismForm(const double x[3], const double y[3], const double z[3]) {
    double distance[3], edge[3];
    int station = -1;
    for (int k = 0; k < 3; ++k) {
        const int j = k == 2 ? 0 : k + 1;
        distance[k] = x[k] * x[k] + y[k] * y[k];
        const double ex = x[j] - x[k], ey = y[j] - y[k];
        edge[k] = ex * ex + ey * ey;  // from vertex k to the next
        if (x[k] == 0.0 && y[k] == 0.0 && z[k] == 0.0)
            station = station == -1 ? k : 3;  // 3: more than one
    }
    auto larger = [](double a, double b) { return a < b ? b : a; };
    auto smaller = [](double a, double b) { return b < a ? b : a; };
    const double highest = larger(larger(z[0] * z[0], z[1] * z[1]), z[2] * z[2]);
    if (!(highest > 0.0))
        return {CLOSED_FORM, 0};
    if (station >= 0 && station < 3) {
        // The distance of the far edge BC from the station: to its line
        // where the foot of the perpendicular lies on it, else to the nearer end.
        const int b = station == 2 ? 0 : station + 1;
        const int c = b == 2 ? 0 : b + 1;
        const double along =
            -(x[b] * (x[c] - x[b]) + y[b] * (y[c] - y[b]));  // foot at along / edge
        const double cross = x[b] * y[c] - y[b] * x[c];
        const double reach = along > 0.0 && along < edge[b] ? cross * cross / edge[b]
                                                            : smaller(distance[b], distance[c]);
        const double s = edge[b] / (4.0 * reach);
        int first = 0;  // the first fan rule within its limit, as for the product rules
        for (int n = 0; n < FAN_COUNT; ++n)
            first += s > FAN_S_LIMIT[n] ? 1 : 0;
        return first < FAN_COUNT ? Form{FIRST_FAN_FORM + first, station} : Form{CLOSED_FORM, 0};
    }
    const double nearest = smaller(smaller(distance[0], distance[1]), distance[2]);
    const double longest = larger(larger(edge[0], edge[1]), edge[2]);
    const double s = longest / (4.0 * nearest);
    if (!(s <= LARGEST_RULE_S))
        return {CLOSED_FORM, 0};
    // The first rule within its limit, counted without branches (the limits
    // rise): the number of limits below s.
    int first = 0;
    for (int n = 0; n < RULE_COUNT; ++n)
        first += s > RULE_S_LIMIT[n] ? 1 : 0;
    if (RULES[first < RULE_COUNT ? first : RULE_COUNT - 1] < CLOSED_FORM_COST_ORDER)
        return {FIRST_RULE_FORM + first, 0};
    // From here the closed form is cheaper than the rules, where it is
    // accurate enough.
    const double farthest = larger(larger(distance[0], distance[1]), distance[2]);
    const double closedFormError =
        CLOSED_FORM_ERROR_SCALE * std::sqrt(farthest / longest) * ((farthest + highest) / highest);
    if (closedFormError <= TARGET_ERROR)
        return {CLOSED_FORM, 0};
    if (first < RULE_COUNT)
        return {FIRST_RULE_FORM + first, 0};
    // Near the station (s above every limit): the closed form or the most
    // subdivided rule, whichever has the smaller error.
    double ruleError = RULE_ERROR_SCALE;
    const double partS = s / (SUBDIVISION_S_RATIO * SUBDIVISION_S_RATIO);
    for (int k = 1; k < 8; ++k)
        ruleError *= partS;
    return {ruleError < closedFormError ? FIRST_RULE_FORM + RULE_COUNT - 1 : CLOSED_FORM, 0};
}

// Evaluates `count` prisms of one form on one path (count a multiple of the
// path's width for the vector paths).
void evaluateForm(int form, KernelPath path, const prismkernel::PrismLanes& lanes, double* values,
                  std::size_t count) {
    using namespace prismkernel;
    const bool fan = form >= FIRST_FAN_FORM;
    // The order of the form's rule; the closed form has none.
    const int order = form == CLOSED_FORM ? 0
                      : fan               ? FANS[form - FIRST_FAN_FORM]
                                          : RULES[form - FIRST_RULE_FORM];
    switch (path) {
        case KernelPath::AVX512:
            if (form == CLOSED_FORM)
                prismAttractionsAvx512(lanes, values, count);
            else if (fan)
                fanAttractionsAvx512(order, lanes, values, count);
            else
                ruleAttractionsAvx512(order, lanes, values, count);
            break;
        case KernelPath::AVX2:
            if (form == CLOSED_FORM)
                prismAttractionsAvx2(lanes, values, count);
            else if (fan)
                fanAttractionsAvx2(order, lanes, values, count);
            else
                ruleAttractionsAvx2(order, lanes, values, count);
            break;
        default:
            if (form == CLOSED_FORM)
                prismAttractionsScalar(lanes, values, count);
            else if (fan)
                fanAttractionsScalar(order, lanes, values, count);
            else
                ruleAttractionsScalar(order, lanes, values, count);
            break;
    }
}

}  // namespace

KernelPath automaticKernelPath() {
    static const KernelPath path = detectKernelPath();
    return path;
}

bool kernelPathAvailable(KernelPath path) {
    switch (path) {
        case KernelPath::AUTOMATIC:
        case KernelPath::SCALAR:
            return true;
        case KernelPath::AVX2:
            return automaticKernelPath() != KernelPath::SCALAR;
        case KernelPath::AVX512:
            return automaticKernelPath() == KernelPath::AVX512;
    }
    return false;
}

const char* kernelPathName(KernelPath path) {
    switch (path) {
        case KernelPath::AUTOMATIC:
            return "automatic";
        case KernelPath::SCALAR:
            return "scalar";
        case KernelPath::AVX2:
            return "AVX2";
        case KernelPath::AVX512:
            return "AVX-512";
    }
    return "?";
}

double prismAttraction(const double x[3], const double y[3], const double z[3]) {
    const Form f = prismForm(x, y, z);
    // A fan's station vertex first.
    const int k0 = f.stationVertex, k1 = k0 == 2 ? 0 : k0 + 1, k2 = k1 == 2 ? 0 : k1 + 1;
    const prismkernel::PrismLanes lanes{
        {&x[k0], &x[k1], &x[k2]}, {&y[k0], &y[k1], &y[k2]}, {&z[k0], &z[k1], &z[k2]}};
    double value = 0.0;
    evaluateForm(f.form, KernelPath::SCALAR, lanes, &value, 1);
    return value;
}

void PrismBatch::clear() {
    for (Group& group : groups_)
        group.size = 0;
    size_ = 0;
}

// Only the list of places is sized ahead: a station's prisms fall into a few
// of the forms, and each form's group grows when its first prisms come (and
// keeps its room from batch to batch). Sizing all of them for every prism
// cost a megabyte of fresh memory per station.
void PrismBatch::reserve(std::size_t count) {
    if (where_.size() < count)
        where_.resize(count);
}

std::size_t PrismBatch::add(const double x[3], const double y[3], const double z[3]) {
    const Form f = prismForm(x, y, z);
    Group& group = groups_[f.form];
    // Room for the prism and a vector's padding after it.
    if (group.size + WIDEST_VECTOR >= group.coordinates[0].size()) {
        for (auto& coordinate : group.coordinates)
            coordinate.resize(2 * (group.size + WIDEST_VECTOR));
    }
    if (size_ == where_.size())
        where_.resize(2 * size_ + WIDEST_VECTOR);
    // A fan's station vertex first, the order around the triangle kept.
    const int k0 = f.stationVertex, k1 = k0 == 2 ? 0 : k0 + 1, k2 = k1 == 2 ? 0 : k1 + 1;
    const std::size_t at = group.size++;
    group.coordinates[0][at] = x[k0];
    group.coordinates[1][at] = x[k1];
    group.coordinates[2][at] = x[k2];
    group.coordinates[3][at] = y[k0];
    group.coordinates[4][at] = y[k1];
    group.coordinates[5][at] = y[k2];
    group.coordinates[6][at] = z[k0];
    group.coordinates[7][at] = z[k1];
    group.coordinates[8][at] = z[k2];
    where_[size_] = {static_cast<std::uint32_t>(f.form), static_cast<std::uint32_t>(at)};
    return size_++;
}

void PrismBatch::evaluate(std::vector<double>& values, KernelPath path) {
    if (path == KernelPath::AUTOMATIC || !kernelPathAvailable(path))
        path = automaticKernelPath();
    for (int form = 0; form < FORM_COUNT; ++form) {
        Group& group = groups_[form];
        if (group.size == 0)
            continue;
        // Padding: prisms of no height (a unit plan triangle), whose value is
        // 0, in the room kept after the prisms.
        const std::size_t padded = path == KernelPath::SCALAR ? group.size
                                                              : (group.size + WIDEST_VECTOR - 1) /
                                                                    WIDEST_VECTOR * WIDEST_VECTOR;
        for (std::size_t p = group.size; p < padded; ++p) {
            for (int k = 0; k < 9; ++k)
                group.coordinates[k][p] = k == 1 || k == 5 ? 1.0 : 0.0;
        }
        const prismkernel::PrismLanes lanes{
            {group.coordinates[0].data(), group.coordinates[1].data(), group.coordinates[2].data()},
            {group.coordinates[3].data(), group.coordinates[4].data(), group.coordinates[5].data()},
            {group.coordinates[6].data(), group.coordinates[7].data(),
             group.coordinates[8].data()}};
        if (group.values.size() < padded)
            group.values.resize(padded);
        evaluateForm(form, path, lanes, group.values.data(), padded);
    }
    values.resize(size_);
    for (std::size_t n = 0; n < size_; ++n)
        values[n] = groups_[where_[n].form].values[where_[n].index];
}

}  // namespace korvel
