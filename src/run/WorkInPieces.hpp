// Work split into pieces done at the same time on the machine's cores, for
// the steps of a run that precede the stations (reading and placing the
// elevation file). Each piece is its own computation; the result is the same
// for any number of pieces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace korvel {

// How many pieces of `size` items to work on at the same time: up to
// `threads`, none smaller than `minPiece` items, at least one.
inline std::size_t pieceCount(std::size_t size, int threads, std::size_t minPiece) {
    if (threads <= 1)
        return 1;
    return std::clamp<std::size_t>(size / std::max<std::size_t>(minPiece, 1), 1,
                                   static_cast<std::size_t>(threads));
}

// Runs work(k) for k = 0 .. pieces - 1 at the same time, work(0) on this
// thread; returns when all have finished.
template <class Work>
void atTheSameTime(std::size_t pieces, const Work& work) {
    std::vector<std::jthread> others;
    for (std::size_t k = 1; k < pieces; ++k)
        others.emplace_back([&work, k] { work(k); });
    work(0);
}

}  // namespace korvel
