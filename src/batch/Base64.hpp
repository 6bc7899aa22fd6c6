// Base64 (RFC 4648, with padding): bytes as text, for the images a map
// carries inside itself.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

std::string base64(std::string_view bytes);

}  // namespace korvel
