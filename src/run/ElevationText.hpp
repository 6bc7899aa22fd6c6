// The records of an elevation file held in memory, read by the free-format
// rules (FreeFormatTokenizer, parseReal) as reading the file line by line
// reads them, in pieces on several threads for a large text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/UninitializedVector.hpp"
#include "run/ElevationGathering.hpp"

namespace korvel {

struct ElevationText {
    UninitializedVector<ElevationRecord> records;
    // Reading stopped at the record after the last one, which could not be
    // read (a value that is not a number, a null value, an input error). An
    // incomplete record at the end of the text is the normal end.
    bool endsWithReadFailure = false;
};

// Smallest piece of a text read on a thread of its own, bytes.
inline constexpr std::size_t MIN_TEXT_PIECE_BYTES = std::size_t{1} << 20;

// The records of `text` (its bytes, LF or CR LF line ends). inputErrorAtEnd:
// the bytes end where reading the file failed, so the line they end in (if
// unfinished) and everything after it are an input error. With threads > 1,
// pieces of at least minPieceBytes are read at the same time; the records are
// the same.
ElevationText readElevationText(std::string_view text, bool inputErrorAtEnd, int threads = 1,
                                std::size_t minPieceBytes = MIN_TEXT_PIECE_BYTES);

}  // namespace korvel
