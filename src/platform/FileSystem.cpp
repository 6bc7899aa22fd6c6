/*
 * Strips the blank padding from a name; an all-blank name becomes the empty string.
 */
#include "platform/FileSystem.hpp"

namespace korvel {

std::string trimmedName(std::string_view name) {
    const std::size_t end = name.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

}  // namespace korvel
