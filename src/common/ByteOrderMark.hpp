// The byte order mark some editors write before UTF-8 text (EF BB BF, the
// character U+FEFF). It is no part of the text: every input file is read as
// if it were not there.
#pragma once

#include <string_view>

namespace korvel {

// The UTF-8 byte order mark.
inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The text without a byte order mark at its start.
constexpr std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, UTF8_BYTE_ORDER_MARK.size()) == UTF8_BYTE_ORDER_MARK)
        text.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    return text;
}

// The length of a byte order mark at the start of the text: 3 or 0.
constexpr std::size_t byteOrderMarkLength(std::string_view text) {
    return text.size() - withoutByteOrderMark(text).size();
}

}  // namespace korvel
