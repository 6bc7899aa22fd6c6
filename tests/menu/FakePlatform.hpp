// In-memory file system and devices for the menu and run tests, with a log
// of what was opened and closed, and a session bundling them with a
// scripted console and the program state.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../run/FakeFileSystem.hpp"
#include "FileSystem.hpp"
#include "Platform.hpp"
#include "ProgramState.hpp"
#include "ScriptedTerminal.hpp"
#include "StringLineSource.hpp"

namespace korvel::test {

// What happened to files and devices, in order: "create NAME", "replace NAME",
// "open LPT1", "close NAME" and so on.
using EventLog = std::vector<std::string>;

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

// Files by exact name (trailing blanks removed): names are compared as they
// are, so a test sees whether a name was upper-cased before it was used.
class MemoryFileSystem : public FileSystem {
  public:
    std::map<std::string, std::string> files;
    // Names that can be neither created nor replaced (a write-protected disk).
    std::set<std::string> readOnly;
    EventLog log;

    std::unique_ptr<InputFile> openExisting(std::string_view name) override {
        const std::string key = trimmedName(name);
        log.push_back("test " + key);
        const auto found = files.find(key);
        if (key.empty() || found == files.end())
            return nullptr;
        return std::make_unique<FakeInputFile>(found->second);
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
        return true;
    }
};

// Devices that fail a given number of attempts before they answer; a device
// not listed in `failuresBeforeReady` answers at once. Each logs "open NAME"
// for an attempt that succeeds and "fail NAME" for one that does not.
class ScriptedDevices : public Devices {
  public:
    std::map<std::string, int> failuresBeforeReady;
    std::map<std::string, std::string> received;
    EventLog& log;

    explicit ScriptedDevices(EventLog& sharedLog) : log(sharedLog) {}

    // The device never answers.
    void switchOff(const std::string& name) { failuresBeforeReady[name] = 1 << 30; }

    std::unique_ptr<OutputStream> open(std::string_view deviceName) override {
        const std::string name(deviceName);
        int& failures = failuresBeforeReady[name];
        if (failures > 0) {
            --failures;
            log.push_back("fail " + name);
            return nullptr;
        }
        log.push_back("open " + name);
        return std::make_unique<MemoryStream>(received[name], name, log);
    }
};

class FixedClock : public Clock {
  public:
    RunDate today() override { return {22, 12, 2026}; }
};

// One program's worth of console, files, devices and state.
struct ScriptedSession {
    ScriptedTerminal terminal;
    ScriptedConsole console{terminal};
    MemoryFileSystem files;
    ScriptedDevices devices{files.log};
    FixedClock clock;
    Platform platform{console, files, devices, clock};
    ProgramState state;

    // Feeds the console input, then runs `item` once; true when it returned,
    // false when the program ended inside it (input exhausted).
    template <typename Item>
    bool run(std::initializer_list<std::string> input, Item item) {
        terminal.feed(input);
        try {
            item(state, platform);
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }
};

}  // namespace korvel::test
