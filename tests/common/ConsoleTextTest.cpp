#include "common/ConsoleText.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korvel {
namespace {

// UTF-8 encoding of a code point, written out from the encoding's bit layout.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string escapedBytes(const std::string& bytes) {
    std::string out;
    char text[8];
    for (unsigned char b : bytes) {
        std::snprintf(text, sizeof text, "\\x%02x", b);
        out += text;
    }
    return out;
}

TEST(ConsoleText, Cases) {
    const struct {
        std::string in;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"STATION 1, GRID 2\n", "STATION 1, GRID 2\n"},
        // The identification of the report: sets the window title, then clears the screen.
        {"A\x1b]0;pwned\x07\x1b[2J", "A\\x1b]0;pwned\\x07\\x1b[2J"},
        {"tab\there", "tab\\x09here"},
        {"over\rwritten\n", "over\\x0dwritten\n"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"C:\\SURVEY\\STATION.TST", "C:\\SURVEY\\STATION.TST"},
        {"M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x8c\x8b",
         "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x8c\x8b"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},          // CSI as a UTF-8 C1 control
        {"\xc2\xa0", "\xc2\xa0"},  // no-break space: the first after the C1 set
        {"\x9b"
         "2J",
         "\\x9b2J"},  // CSI as a lone 8-bit byte
        {"Latin-1 M\xfc"
         "nchen",
         "Latin-1 M\\xfcnchen"},
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // overlong '/' in three bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"cut \xe2\x82", "cut \\xe2\\x82"},            // a sequence cut by the end
        {"\xe2\x82\n", "\\xe2\\x82\n"},                // a sequence cut by the line end
    };
    for (const auto& c : cases)
        EXPECT_EQ(consoleText(c.in), c.expected) << escapedBytes(c.in);
}

// Every code point, encoded independently: kept unless it is a control.
TEST(ConsoleText, EveryCodePoint) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;  // surrogates have no UTF-8 form
        const std::string encoded = utf8(c);
        const bool control = (c < 0x20 && c != U'\n') || (c >= 0x7F && c <= 0x9F);
        const std::string expected = control ? escapedBytes(encoded) : encoded;
        ASSERT_EQ(consoleText(encoded), expected) << "U+" << std::hex << static_cast<long>(c);
    }
}

// Every single byte: kept only when it is printable ASCII or the line feed.
TEST(ConsoleText, EveryByteAlone) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const bool kept = b == '\n' || (b >= 0x20 && b < 0x7F);
        EXPECT_EQ(consoleText(byte), kept ? byte : escapedBytes(byte)) << b;
    }
}

}  // namespace
}  // namespace korvel
