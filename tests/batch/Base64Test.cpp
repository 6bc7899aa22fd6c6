/*
 * Compares base64 with known encodings of zero to six bytes, so that every remainder modulo three
 * is met: one byte left over pads with two '=', two bytes with one.
 */
#include "batch/Base64.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// The test vectors of RFC 4648, and bytes above 127.
TEST(Base64, TheRfcsVectors) {
    // Where char is signed, bytes above 127 are negative and would spoil the shifted bits unless
    // taken as unsigned; the last row covers that.
    const struct {
        std::string_view bytes, text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xff\xfe\x80", "//6A"}};
    for (const auto& c : cases)
        EXPECT_EQ(base64(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace korvel
