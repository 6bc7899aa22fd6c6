/*
 * Encodes bytes in groups of three as four digits each, padding the last group.
 */
#include "batch/Base64.hpp"

namespace korvel {

std::string base64(std::string_view bytes) {
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k)
            value = value << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes give n + 1 digits and '=' for the rest: "A" packs to 0x410000 and becomes
        // "QQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? DIGITS[(value >> (18 - 6 * k)) & 63u] : '=';
    }
    return out;
}

}  // namespace korvel
