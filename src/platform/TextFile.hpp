// A whole file read as text, for the small inputs a run reads at once (a
// settings file, a station table).
#pragma once

#include <optional>
#include <string>

namespace korvel {

// The file's bytes, or none when it cannot be opened or read.
std::optional<std::string> readTextFile(const std::string& path);

}  // namespace korvel
