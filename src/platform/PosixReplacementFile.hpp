// Replacement files (see ReplacementFile in FileSystem.hpp) on this
// machine's file system, and the identity of a path.
//
// The temporary file of a target DIR/NAME is DIR/.NAME.korvel-tmp.PID, PID
// the writing process. Beginning a replacement removes the temporary files
// of that target left by processes that no longer exist (killed, or ended
// by a crash); those of a live process are left alone.
#pragma once

#include <optional>
#include <string>

#include "platform/FileSystem.hpp"

namespace korvel {

// Marks a temporary file of a replacement: the name of its target between
// a leading dot and this, the process id after it.
inline constexpr std::string_view REPLACEMENT_TEMP_MARK = ".korvel-tmp.";

// Begins replacing the file at `path` (a path as the system takes it, no
// name matching).
ReplacementResult beginPosixReplacement(const std::string& path);

// The identity key of `path` described in FileSystem::identity.
std::optional<std::string> posixFileIdentity(const std::string& path);

}  // namespace korvel
