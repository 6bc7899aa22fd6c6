/*
 * Drains the file's stream buffer into a string in binary mode; an empty file gives an empty
 * string, not none.
 */
#include "platform/TextFile.hpp"

#include <fstream>
#include <sstream>

namespace korvel {

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

}  // namespace korvel
