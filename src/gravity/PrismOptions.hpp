// How prisms are evaluated: switches of the algorithm, apart from the
// station's physical values. Every choice gives the same bits.
#pragma once

#include "gravity/PrismKernel.hpp"

namespace korvel {

struct PrismOptions {
    // A station's prisms are collected and evaluated together, on the
    // processor's vector instruction set, instead of each on its own as it
    // comes.
    bool batchPrisms = true;
    // The instruction set of the batches; only tests and benchmarks choose one.
    KernelPath kernelPath = KernelPath::Automatic;
};

}  // namespace korvel
