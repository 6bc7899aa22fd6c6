// An in-memory file system for tests: named texts that open as input files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.hpp"
#include "StringLineSource.hpp"

namespace korvel {

// Lines of a text held in memory; after `failAfterLines` lines (when it is not
// negative) every further read fails, as a disk error would.
class FakeInputFile : public InputFile {
  public:
    explicit FakeInputFile(std::string text, int failAfterLines = -1)
        : lines_(std::move(text)), failAfterLines_(failAfterLines) {}

    ReadStatus nextLine(std::string& line) override {
        if (failAfterLines_ >= 0 && lines_.linesRead() >= failAfterLines_) {
            return ReadStatus::Failure;
        }
        return lines_.nextLine(line);
    }
    int linesRead() const { return lines_.linesRead(); }

  private:
    StringLineSource lines_;
    int failAfterLines_;
};

// Files by name, as the trimmed name (no trailing blanks, exact case).
// Creating and replacing files always fail; a whole-file write is kept as
// the file's new text (used by the fuzz harnesses as well as the tests).
class FakeFileSystem : public FileSystem {
  public:
    // A file of that name; with failAfterLines >= 0 its reads fail after that many lines.
    void addFile(const std::string& name, std::string text, int failAfterLines = -1) {
        files_[name] = {std::move(text), failAfterLines};
    }

    std::unique_ptr<InputFile> openExisting(std::string_view name) override {
        opened.push_back(std::string(name));
        const auto it = files_.find(trimmedName(name));
        if (it == files_.end())
            return nullptr;
        return std::make_unique<FakeInputFile>(it->second.text, it->second.failAfterLines);
    }
    CreateResult createNew(std::string_view) override { return {}; }
    std::unique_ptr<OutputStream> replaceExisting(std::string_view) override { return nullptr; }
    bool writeWholeFile(std::string_view name, std::string_view bytes) override {
        files_[trimmedName(name)] = {std::string(bytes), -1};
        return true;
    }

    // Every name passed to openExisting, as passed.
    std::vector<std::string> opened;

  private:
    struct File {
        std::string text;
        int failAfterLines = -1;
    };
    std::map<std::string, File> files_;
};

}  // namespace korvel
