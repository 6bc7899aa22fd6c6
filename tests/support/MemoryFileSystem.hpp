// The one in-memory file system of the tests and the fuzz harnesses: named
// texts that open as input files (whose reads may fail after some lines, as
// a disk error would), files created, replaced and written whole, names
// that cannot be written, and a log of what was opened and closed.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/StringLineSource.hpp"
#include "platform/FileSystem.hpp"

namespace korvel::test {

// What happened to files and devices, in order: "test NAME" (an open for
// reading), "create NAME", "replace NAME", "write NAME", "open LPT1",
// "close NAME" and so on.
using EventLog = std::vector<std::string>;

// Lines of a text held in memory; after `failAfterLines` lines (when it is not
// negative) every further read fails, as a disk error would.
class MemoryInputFile : public InputFile {
  public:
    explicit MemoryInputFile(std::string text, int failAfterLines = -1)
        : lines_(std::move(text)), failAfterLines_(failAfterLines) {}

    ReadStatus nextLine(std::string& line) override {
        if (failAfterLines_ >= 0 && lines_.linesRead() >= failAfterLines_)
            return ReadStatus::Failure;
        return lines_.nextLine(line);
    }
    int linesRead() const { return lines_.linesRead(); }

  private:
    StringLineSource lines_;
    int failAfterLines_;
};

// Writes into a string held by its owner; logs its close.
class MemoryStream : public OutputStream {
  public:
    MemoryStream(std::string& target, std::string name, EventLog& log)
        : target_(target), name_(std::move(name)), log_(log) {}
    bool write(std::string_view bytes) override {
        if (closed_)
            return false;
        target_ += bytes;
        return true;
    }
    bool flush() override { return !closed_; }
    bool close() override {
        if (!closed_)
            log_.push_back("close " + name_);
        closed_ = true;
        return true;
    }

  private:
    std::string& target_;
    std::string name_;
    EventLog& log_;
    bool closed_ = false;
};

// A replacement of a file held in memory: the target changes at commit().
class MemoryReplacement : public ReplacementFile {
  public:
    MemoryReplacement(std::map<std::string, std::string>& files, std::string name, EventLog& log)
        : files_(files), name_(std::move(name)), log_(log) {}
    bool write(std::string_view bytes) override {
        if (finished_)
            return false;
        bytes_ += bytes;
        return true;
    }
    bool flush() override {
        flushed_ = bytes_.size();
        return !finished_;
    }
    bool close() override { return finish(); }
    bool finish() override {
        finished_ = true;
        return true;
    }
    bool commit() override {
        if (!committed_)
            log_.push_back("commit " + name_);
        committed_ = true;
        files_[name_] = bytes_;
        return true;
    }
    void discard() override {}
    bool keepFlushed() override {
        bytes_.resize(flushed_);
        return true;
    }
    std::uint64_t flushedBytes() const override { return flushed_; }
    bool inPlace() const override { return false; }
    std::string error() const override { return {}; }

  private:
    std::map<std::string, std::string>& files_;
    std::string name_;
    EventLog& log_;
    std::string bytes_;
    std::size_t flushed_ = 0;
    bool finished_ = false;
    bool committed_ = false;
};

// Files by exact name (trailing blanks removed): names are compared as they
// are, so a test sees whether a name was upper-cased before it was used.
class MemoryFileSystem : public FileSystem {
  public:
    std::map<std::string, std::string> files;
    // Names that can be neither created nor replaced (a write-protected disk).
    std::set<std::string> readOnly;
    EventLog log;
    // Every name passed to openExisting, as passed.
    std::vector<std::string> opened;

    // A file of that name; with failAfterLines >= 0 its reads fail after that many lines.
    void addFile(const std::string& name, std::string text, int failAfterLines = -1) {
        files[name] = std::move(text);
        failAfterLines_[name] = failAfterLines;
    }

    std::unique_ptr<InputFile> openExisting(std::string_view name) override {
        opened.push_back(std::string(name));
        const std::string key = trimmedName(name);
        log.push_back("test " + key);
        const auto found = files.find(key);
        if (key.empty() || found == files.end())
            return nullptr;
        const auto failing = failAfterLines_.find(key);
        return std::make_unique<MemoryInputFile>(
            found->second, failing == failAfterLines_.end() ? -1 : failing->second);
    }
    CreateResult createNew(std::string_view name) override {
        const std::string key = trimmedName(name);
        log.push_back("create " + key);
        if (files.count(key) != 0)
            return {CreateStatus::AlreadyExists, nullptr};
        if (key.empty() || readOnly.count(key) != 0)
            return {CreateStatus::Failed, nullptr};
        return {CreateStatus::Created, std::make_unique<MemoryStream>(files[key], key, log)};
    }
    std::unique_ptr<OutputStream> replaceExisting(std::string_view name) override {
        const std::string key = trimmedName(name);
        log.push_back("replace " + key);
        const auto found = files.find(key);
        if (found == files.end() || readOnly.count(key) != 0)
            return nullptr;
        found->second.clear();
        return std::make_unique<MemoryStream>(found->second, key, log);
    }
    bool writeWholeFile(std::string_view name, std::string_view bytes) override {
        const std::string key = trimmedName(name);
        log.push_back("write " + key);
        if (key.empty() || readOnly.count(key) != 0)
            return false;
        files[key] = std::string(bytes);
        failAfterLines_.erase(key);
        return true;
    }

    ReplacementResult beginReplacement(std::string_view name) override {
        const std::string key = trimmedName(name);
        log.push_back("begin " + key);
        if (key.empty() || readOnly.count(key) != 0)
            return {nullptr, "Permission denied"};
        failAfterLines_.erase(key);
        return {std::make_unique<MemoryReplacement>(files, key, log), {}};
    }
    std::optional<std::string> identity(std::string_view name) override {
        const std::string key = trimmedName(name);
        if (key.empty())
            return std::nullopt;
        return key;
    }

  private:
    std::map<std::string, int> failAfterLines_;
};

}  // namespace korvel::test
