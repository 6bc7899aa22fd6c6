#include "common/ConsoleText.hpp"

#include <cstddef>

namespace korvel {

namespace {

// The line feed that ends a console line.
constexpr unsigned char LINE_FEED = 0x0A;
// DEL, the last control of ASCII.
constexpr unsigned char DELETE = 0x7F;
// The lead byte of U+0080-U+00BF, and the last continuation byte of a C1 control (U+009F).
constexpr unsigned char C1_LEAD = 0xC2;
constexpr unsigned char C1_LAST = 0x9F;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text`
// (Unicode's table 3-7: no overlong forms, no surrogates, at most U+10FFFF),
// or 0 when it starts with no such sequence.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // below: overlong
        if (lead == 0xED)
            high = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // below: overlong
        if (lead == 0xF4)
            high = 0x8F;  // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(byte(k)))
            return 0;
    }
    return length;
}

void appendEscaped(std::string& out, unsigned char byte) {
    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    out += "\\x";
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

}  // namespace

std::string consoleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != LINE_FEED) || byte == DELETE)
                appendEscaped(out, byte);
            else
                out += static_cast<char>(byte);
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text.substr(i));
        const bool c1Control =
            length == 2 && byte == C1_LEAD && static_cast<unsigned char>(text[i + 1]) <= C1_LAST;
        if (length == 0 || c1Control) {
            // An invalid byte alone; a C1 control as both of its bytes.
            const std::size_t shown = c1Control ? 2 : 1;
            for (std::size_t k = 0; k < shown; ++k)
                appendEscaped(out, static_cast<unsigned char>(text[i + k]));
            i += shown;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace korvel
