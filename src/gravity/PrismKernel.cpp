#include "gravity/PrismKernel.hpp"

#include "gravity/PrismForm.hpp"
#include "gravity/PrismKernelPaths.hpp"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

using prismkernel::PrismForm;
using prismkernel::prismForm;
static_assert(PrismBatch::FORM_COUNT == prismkernel::FORM_COUNT);

// Prisms per vector of the widest path: batches are padded to a multiple.
constexpr std::size_t WIDEST_VECTOR = 8;

KernelPath detectKernelPath() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return KernelPath::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return KernelPath::Avx2;
    return KernelPath::Scalar;
}

// Evaluates `count` prisms of one form on one path (count a multiple of the
// path's width for the vector paths).
void evaluateForm(int form, KernelPath path, const prismkernel::PrismLanes& lanes, double* values,
                  std::size_t count) {
    switch (path) {
        case KernelPath::Avx512:
            prismkernel::evaluateFormAvx512(form, lanes, values, count);
            return;
        case KernelPath::Avx2:
            prismkernel::evaluateFormAvx2(form, lanes, values, count);
            return;
        case KernelPath::Automatic:  // resolved by the callers
        case KernelPath::Scalar:
            prismkernel::evaluateFormScalar(form, lanes, values, count);
            return;
    }
}

}  // namespace

KernelPath automaticKernelPath() {
    static const KernelPath path = detectKernelPath();
    return path;
}

bool kernelPathAvailable(KernelPath path) {
    switch (path) {
        case KernelPath::Automatic:
        case KernelPath::Scalar:
            return true;
        case KernelPath::Avx2:
            return automaticKernelPath() != KernelPath::Scalar;
        case KernelPath::Avx512:
            return automaticKernelPath() == KernelPath::Avx512;
    }
    return false;
}

const char* kernelPathName(KernelPath path) {
    switch (path) {
        case KernelPath::Automatic:
            return "automatic";
        case KernelPath::Scalar:
            return "scalar";
        case KernelPath::Avx2:
            return "AVX2";
        case KernelPath::Avx512:
            return "AVX-512";
    }
    return "?";
}

double prismAttraction(const double x[3], const double y[3], const double z[3]) {
    const PrismForm f = prismForm(x, y, z);
    // A fan's station vertex first.
    const int k0 = f.stationVertex, k1 = k0 == 2 ? 0 : k0 + 1, k2 = k1 == 2 ? 0 : k1 + 1;
    const prismkernel::PrismLanes lanes{
        {&x[k0], &x[k1], &x[k2]}, {&y[k0], &y[k1], &y[k2]}, {&z[k0], &z[k1], &z[k2]}};
    double value = 0.0;
    evaluateForm(f.form, KernelPath::Scalar, lanes, &value, 1);
    return value;
}

void PrismBatch::clear() {
    size_ = 0;
}

// The prisms are taken as they come and sorted into the groups of their
// forms when the batch is evaluated, where their forms are chosen together.
void PrismBatch::reserve(std::size_t count) {
    const std::size_t room = count + WIDEST_VECTOR;
    for (auto& coordinate : prisms_) {
        if (coordinate.size() < room)
            coordinate.resize(room);
    }
}

std::size_t PrismBatch::add(const double x[3], const double y[3], const double z[3]) {
    // Room for the prism and a vector's padding after it.
    if (size_ + WIDEST_VECTOR >= prisms_[0].size()) {
        for (auto& coordinate : prisms_)
            coordinate.resize(2 * (size_ + WIDEST_VECTOR));
    }
    for (int k = 0; k < 3; ++k) {
        prisms_[k][size_] = x[k];
        prisms_[3 + k][size_] = y[k];
        prisms_[6 + k][size_] = z[k];
    }
    return size_++;
}

namespace {

// The lanes of nine coordinate arrays from prism `first` on: x of vertices
// 0..2, then y, then z.
prismkernel::PrismLanes lanesOf(std::vector<double> (&coordinates)[9], std::size_t first = 0) {
    return {{coordinates[0].data() + first, coordinates[1].data() + first,
             coordinates[2].data() + first},
            {coordinates[3].data() + first, coordinates[4].data() + first,
             coordinates[5].data() + first},
            {coordinates[6].data() + first, coordinates[7].data() + first,
             coordinates[8].data() + first}};
}

// Pads [from, to) of nine coordinate arrays with prisms of no height (a
// unit plan triangle), whose value is 0 and whose form is the closed form.
void padWithFlatPrisms(std::vector<double> (&coordinates)[9], std::size_t from, std::size_t to) {
    for (std::size_t p = from; p < to; ++p) {
        for (int k = 0; k < 9; ++k)
            coordinates[k][p] = k == 1 || k == 5 ? 1.0 : 0.0;
    }
}

std::size_t wholeVectors(std::size_t count) {
    return (count + WIDEST_VECTOR - 1) / WIDEST_VECTOR * WIDEST_VECTOR;
}

}  // namespace

void PrismBatch::evaluate(std::vector<double>& values, KernelPath path) {
    if (path == KernelPath::Automatic || !kernelPathAvailable(path))
        path = automaticKernelPath();

    // The forms: one prism at a time on the scalar path, four at a time on
    // the others (the same forms).
    const std::size_t padded = wholeVectors(size_);
    if (prisms_[0].size() < padded)
        reserve(padded);
    padWithFlatPrisms(prisms_, size_, padded);
    if (forms_.size() < padded)
        forms_.resize(padded);
    if (path == KernelPath::Scalar) {
        for (std::size_t n = 0; n < size_; ++n) {
            const double x[3] = {prisms_[0][n], prisms_[1][n], prisms_[2][n]};
            const double y[3] = {prisms_[3][n], prisms_[4][n], prisms_[5][n]};
            const double z[3] = {prisms_[6][n], prisms_[7][n], prisms_[8][n]};
            forms_[n] = prismForm(x, y, z);
        }
    } else {
        prismkernel::prismFormsAvx2(lanesOf(prisms_), forms_.data(), padded);
    }

    // The prisms sorted by form (counted, then placed), each group padded to
    // whole vectors. Counted in four interleaved tallies: consecutive prisms
    // mostly share a form, and a single tally would make every count wait for
    // the one before.
    std::size_t tally[4][FORM_COUNT] = {};
    std::size_t n = 0;
    for (; n + 4 <= size_; n += 4) {
        for (int t = 0; t < 4; ++t)
            ++tally[t][forms_[n + t].form];
    }
    for (; n < size_; ++n)
        ++tally[0][forms_[n].form];
    std::size_t count[FORM_COUNT];
    for (int form = 0; form < FORM_COUNT; ++form)
        count[form] = tally[0][form] + tally[1][form] + tally[2][form] + tally[3][form];
    std::size_t start[FORM_COUNT];
    std::size_t total = 0;
    for (int form = 0; form < FORM_COUNT; ++form) {
        start[form] = total;
        total += wholeVectors(count[form]);
    }
    for (auto& coordinate : sorted_) {
        if (coordinate.size() < total)
            coordinate.resize(total);
    }
    if (sortedValues_.size() < total)
        sortedValues_.resize(total);
    if (place_.size() < size_)
        place_.resize(size_);
    // Each prism's place, then each coordinate moved to it in a pass of its
    // own; a fan's vertices then turned so that the station comes first.
    std::size_t next[FORM_COUNT];
    std::copy(start, start + FORM_COUNT, next);
    for (std::size_t m = 0; m < size_; ++m)
        place_[m] = static_cast<std::uint32_t>(next[forms_[m].form]++);
    const std::uint32_t* place = place_.data();
    for (int k = 0; k < 9; ++k) {
        double* to = sorted_[k].data();
        const double* from = prisms_[k].data();
        for (std::size_t m = 0; m < size_; ++m)
            to[place[m]] = from[m];
    }
    for (std::size_t m = 0; m < size_; ++m) {
        const int k0 = forms_[m].stationVertex;
        if (k0 == 0)
            continue;
        const int k1 = k0 == 2 ? 0 : k0 + 1, k2 = k1 == 2 ? 0 : k1 + 1;
        for (int axis = 0; axis < 3; ++axis) {
            sorted_[3 * axis][place[m]] = prisms_[3 * axis + k0][m];
            sorted_[3 * axis + 1][place[m]] = prisms_[3 * axis + k1][m];
            sorted_[3 * axis + 2][place[m]] = prisms_[3 * axis + k2][m];
        }
    }
    for (int form = 0; form < FORM_COUNT; ++form) {
        if (count[form] == 0)
            continue;
        const std::size_t groupPadded = wholeVectors(count[form]);
        padWithFlatPrisms(sorted_, start[form] + count[form], start[form] + groupPadded);
        evaluateForm(form, path, lanesOf(sorted_, start[form]), sortedValues_.data() + start[form],
                     path == KernelPath::Scalar ? count[form] : groupPadded);
    }
    values.resize(size_);
    for (std::size_t n = 0; n < size_; ++n)
        values[n] = sortedValues_[place_[n]];
}

}  // namespace korvel
