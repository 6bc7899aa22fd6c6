// The file system of this machine, with the DOS-style name matching
// described in FileSystem.hpp.
#pragma once

#include <optional>

#include "platform/FileSystem.hpp"

namespace korvel {

class PosixFileSystem : public FileSystem {
  public:
    std::unique_ptr<InputFile> openExisting(std::string_view name) override;
    CreateResult createNew(std::string_view name) override;
    std::unique_ptr<OutputStream> replaceExisting(std::string_view name) override;
    bool writeWholeFile(std::string_view name, std::string_view bytes) override;
    ReplacementResult beginReplacement(std::string_view name) override;
    std::optional<std::string> identity(std::string_view name) override;
    std::optional<WholeFile> readWholeFile(std::string_view name) override;

    // The path of the existing file that a name stands for: the exact name,
    // or else the first (in byte order) case-insensitive match in its directory.
    static std::optional<std::string> resolveExisting(std::string_view name);
};

}  // namespace korvel
