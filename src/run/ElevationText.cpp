#include "run/ElevationText.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "common/FreeFormatReader.hpp"
#include "common/FreeFormatTokenizer.hpp"
#include "common/StringLineSource.hpp"
#include "run/WorkInPieces.hpp"

namespace korvel {

namespace {

// The lines of a text held in memory, as a file gives them: LF or CR LF
// ends, an unfinished last line is a line.
class TextLines {
  public:
    TextLines(std::string_view text, bool inputErrorAtEnd)
        : text_(text), errorAtEnd_(inputErrorAtEnd) {}

    // The next line [begin, end) without its line end.
    ReadStatus next(const char*& begin, const char*& end) {
        TextLine line;
        if (!nextTextLine(text_, pos_, line))
            return errorAtEnd_ ? ReadStatus::Failure : ReadStatus::EndOfFile;
        if (!line.ended && errorAtEnd_)
            return ReadStatus::Failure;  // the read failed inside this line
        begin = line.text.data();
        end = line.text.data() + line.text.size();
        return ReadStatus::Ok;
    }

    // Where the next line starts.
    const char* position() const { return text_.data() + pos_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool errorAtEnd_;
};

// One record of three values, each read starting on a new line. `count` is
// left at the number of values read (fewer than three when it fails or the
// text ends inside the record).
ReadStatus readRecord(TextLines& lines, ElevationRecord& record, int& count) {
    double* const targets[3] = {&record.x, &record.y, &record.z};
    const char* p = nullptr;
    const char* lineEnd = nullptr;
    FreeFormatTokenizer tokenizer;
    count = 0;
    while (count < 3) {
        std::string_view token;
        switch (tokenizer.next(p, lineEnd, token)) {
            case FreeFormatTokenizer::Step::Failure:
                return ReadStatus::Failure;
            case FreeFormatTokenizer::Step::LineEnd:
                if (const ReadStatus status = lines.next(p, lineEnd); status != ReadStatus::Ok)
                    return status;
                continue;
            case FreeFormatTokenizer::Step::Token:
                break;
        }
        const std::optional<double> value = parseReal(token);
        if (!value)
            return ReadStatus::Failure;
        *targets[count] = *value;
        ++count;
    }
    return ReadStatus::Ok;
}

// The records of a piece of the text read from its first line on, and how the
// reading ended there.
struct Piece {
    std::string_view text;
    bool inputErrorAtEnd = false;
    std::vector<ElevationRecord> records;
    ReadStatus end = ReadStatus::EndOfFile;
    // The text ended inside a record: where that record's first line starts.
    const char* unfinishedRecord = nullptr;
};

void readPiece(Piece& piece) {
    TextLines lines(piece.text, piece.inputErrorAtEnd);
    // Every record starts on a line of its own.
    piece.records.reserve(
        static_cast<std::size_t>(std::count(piece.text.begin(), piece.text.end(), '\n')) + 1);
    for (;;) {
        const char* start = lines.position();
        ElevationRecord record;
        int count = 0;
        const ReadStatus status = readRecord(lines, record, count);
        if (status != ReadStatus::Ok) {
            piece.end = status;
            if (status == ReadStatus::EndOfFile && count > 0)
                piece.unfinishedRecord = start;
            return;
        }
        piece.records.push_back(record);
    }
}

}  // namespace

ElevationText readElevationText(std::string_view text, bool inputErrorAtEnd, int threads,
                                std::size_t minPieceBytes) {
    // Pieces of about equal size, each ending with a line end (the last one
    // with the text), read at the same time. A piece read from its own first
    // line gives what reading the whole text gives as long as a record ended
    // on the line before it, which holds for a file of one record per line;
    // where a record runs on into the next piece, the reading goes on from
    // that record's first line, in order, to the end.
    const std::size_t wanted = pieceCount(text.size(), threads, minPieceBytes);
    std::vector<Piece> pieces;
    for (std::size_t begin = 0, k = 1; k <= wanted; ++k) {
        std::size_t end = text.size();
        if (k < wanted) {
            const std::size_t cut = text.find('\n', std::max(begin, text.size() * k / wanted));
            if (cut != std::string_view::npos)
                end = cut + 1;
        }
        Piece piece;
        piece.text = text.substr(begin, end - begin);
        piece.inputErrorAtEnd = end == text.size() && inputErrorAtEnd;
        pieces.push_back(std::move(piece));
        begin = end;
        if (begin == text.size())
            break;
    }
    atTheSameTime(pieces.size(), [&pieces](std::size_t k) { readPiece(pieces[k]); });

    // The pieces whose records are kept whole: up to the one where the
    // reading failed, or the one that ends inside a record that runs on into
    // the next piece (the reading goes on from that record's first line, in
    // order, to the end).
    std::size_t kept = pieces.size();
    bool failed = false;
    const char* readOnFrom = nullptr;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        if (piece.end == ReadStatus::Failure) {
            kept = k + 1;
            failed = true;
            break;
        }
        if (piece.unfinishedRecord != nullptr && k + 1 < pieces.size()) {
            kept = k + 1;
            readOnFrom = piece.unfinishedRecord;
            break;
        }
    }
    // Their records one after the other, each piece copied into its place
    // by a thread of its own (which also writes that part of the array
    // first; see UninitializedVector).
    std::vector<std::size_t> first(kept + 1, 0);
    for (std::size_t k = 0; k < kept; ++k)
        first[k + 1] = first[k] + pieces[k].records.size();
    UninitializedVector<ElevationRecord> records(first[kept]);
    atTheSameTime(kept, [&](std::size_t k) {
        std::copy(pieces[k].records.begin(), pieces[k].records.end(),
                  records.begin() + static_cast<std::ptrdiff_t>(first[k]));
        std::vector<ElevationRecord>().swap(pieces[k].records);
    });
    if (readOnFrom != nullptr) {
        Piece rest;
        rest.text = text.substr(static_cast<std::size_t>(readOnFrom - text.data()));
        rest.inputErrorAtEnd = inputErrorAtEnd;
        readPiece(rest);
        records.insert(records.end(), rest.records.begin(), rest.records.end());
        failed = rest.end == ReadStatus::Failure;
    }
    return {std::move(records), failed};
}

}  // namespace korvel
