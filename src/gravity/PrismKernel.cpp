#include "PrismKernel.hpp"

#include "PrismKernelPaths.hpp"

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
    const prismkernel::PrismLanes lanes{
        {&x[0], &x[1], &x[2]}, {&y[0], &y[1], &y[2]}, {&z[0], &z[1], &z[2]}};
    double value = 0.0;
    prismkernel::prismAttractionsScalar(lanes, &value, 1);
    return value;
}

void PrismBatch::clear() {
    for (auto& coordinate : coordinates_)
        coordinate.clear();
    size_ = 0;
}

void PrismBatch::reserve(std::size_t count) {
    for (auto& coordinate : coordinates_)
        coordinate.reserve(count + WIDEST_VECTOR);
}

std::size_t PrismBatch::add(const double x[3], const double y[3], const double z[3]) {
    for (int k = 0; k < 3; ++k) {
        coordinates_[k].push_back(x[k]);
        coordinates_[3 + k].push_back(y[k]);
        coordinates_[6 + k].push_back(z[k]);
    }
    return size_++;
}

void PrismBatch::evaluate(std::vector<double>& values, KernelPath path) {
    // Padding: prisms of no height (a unit plan triangle), whose value is 0.
    const std::size_t padded = (size_ + WIDEST_VECTOR - 1) / WIDEST_VECTOR * WIDEST_VECTOR;
    for (int k = 0; k < 9; ++k)
        coordinates_[k].resize(size_, 0.0);
    for (std::size_t p = size_; p < padded; ++p) {
        coordinates_[0].push_back(0.0);
        coordinates_[1].push_back(1.0);
        coordinates_[2].push_back(0.0);
        coordinates_[3].push_back(0.0);
        coordinates_[4].push_back(0.0);
        coordinates_[5].push_back(1.0);
        for (int k = 6; k < 9; ++k)
            coordinates_[k].push_back(0.0);
    }
    const prismkernel::PrismLanes lanes{
        {coordinates_[0].data(), coordinates_[1].data(), coordinates_[2].data()},
        {coordinates_[3].data(), coordinates_[4].data(), coordinates_[5].data()},
        {coordinates_[6].data(), coordinates_[7].data(), coordinates_[8].data()}};
    values.resize(padded);

    if (path == KernelPath::AUTOMATIC || !kernelPathAvailable(path))
        path = automaticKernelPath();
    switch (path) {
        case KernelPath::AVX512:
            prismkernel::prismAttractionsAvx512(lanes, values.data(), padded);
            break;
        case KernelPath::AVX2:
            prismkernel::prismAttractionsAvx2(lanes, values.data(), padded);
            break;
        default:
            prismkernel::prismAttractionsScalar(lanes, values.data(), size_);
            break;
    }
    values.resize(size_);
    // The padding goes, so that the batch can take further prisms.
    for (int k = 0; k < 9; ++k)
        coordinates_[k].resize(size_);
}

}  // namespace korvel
