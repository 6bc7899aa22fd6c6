// A file system whose relative names are taken inside one directory, so that
// the names of a run's defaults file (all relative to the current directory
// for korvel) reach the files of that run's directory.
#pragma once

#include <string>

#include "platform/FileSystem.hpp"

namespace korvel {

class DirectoryFileSystem : public FileSystem {
  public:
    // `directory` without a trailing slash needed; `base` outlives this object.
    DirectoryFileSystem(FileSystem& base, std::string directory);

    std::unique_ptr<InputFile> openExisting(std::string_view name) override;
    CreateResult createNew(std::string_view name) override;
    std::unique_ptr<OutputStream> replaceExisting(std::string_view name) override;
    bool writeWholeFile(std::string_view name, std::string_view bytes) override;
    ReplacementResult beginReplacement(std::string_view name) override;
    std::optional<std::string> identity(std::string_view name) override;
    std::optional<WholeFile> readWholeFile(std::string_view name) override;

    // The name as the base file system sees it: an absolute name as it is, a
    // blank name unchanged (it names no file), any other name (trailing
    // blanks removed) inside the directory.
    std::string inside(std::string_view name) const;

  private:
    FileSystem& base_;
    std::string directory_;
};

}  // namespace korvel
