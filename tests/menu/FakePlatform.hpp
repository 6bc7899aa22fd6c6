// Devices and a clock for the menu and run tests, and a session bundling
// them with the in-memory file system, a scripted console and the program
// state.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/StringLineSource.hpp"
#include "platform/FileSystem.hpp"
#include "platform/Platform.hpp"
#include "run/ProgramState.hpp"
#include "tests/menu/ScriptedTerminal.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace korvel::test {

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
