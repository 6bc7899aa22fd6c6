// A file system held in memory for the harnesses: named texts that open as
// input files. Creating and replacing files fail; whole-file writes are kept.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "FileSystem.hpp"
#include "StringLineSource.hpp"

namespace korvel::fuzz {

class MemoryInputFile : public InputFile {
  public:
    explicit MemoryInputFile(std::string text) : lines_(std::move(text)) {}
    ReadStatus nextLine(std::string& line) override { return lines_.nextLine(line); }

  private:
    StringLineSource lines_;
};

class MemoryFileSystem : public FileSystem {
  public:
    // Files are found by their trimmed name, exactly as given.
    void add(const std::string& name, std::string text) { files_[name] = std::move(text); }

    std::unique_ptr<InputFile> openExisting(std::string_view name) override {
        const auto it = files_.find(trimmedName(name));
        if (it == files_.end())
            return nullptr;
        return std::make_unique<MemoryInputFile>(it->second);
    }
    CreateResult createNew(std::string_view) override { return {}; }
    std::unique_ptr<OutputStream> replaceExisting(std::string_view) override { return nullptr; }
    bool writeWholeFile(std::string_view name, std::string_view bytes) override {
        files_[trimmedName(name)] = std::string(bytes);
        return true;
    }

  private:
    std::map<std::string, std::string> files_;
};

}  // namespace korvel::fuzz
