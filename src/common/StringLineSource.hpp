// Lines taken from a text held in memory (LF or CR LF line ends).
#pragma once

#include <string>
#include <string_view>

#include "common/LineSource.hpp"

namespace korvel {

class StringLineSource : public LineSource {
  public:
    explicit StringLineSource(std::string text) : text_(std::move(text)) {}
    ReadStatus nextLine(std::string& line) override;
    int linesRead() const { return linesRead_; }

  private:
    std::string text_;
    std::size_t pos_ = 0;
    int linesRead_ = 0;
};

// Removes one trailing CR (the rest of a CR LF line end).
void stripCarriageReturn(std::string& line);

}  // namespace korvel
