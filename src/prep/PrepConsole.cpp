/*
 * Runs a preparation and turns its reports and its outcome into console lines and an exit status.
 * ConsoleReporter passes on warnings, notes and progress while prepare works; prepareRun then
 * prints the faults, or the directories written and the command to run them.
 */
#include "prep/PrepConsole.hpp"

#include <filesystem>
#include <ostream>

#include "prep/Prep.hpp"
#include "prep/ProgressLine.hpp"

namespace korvel::prep {

namespace {

// A preparation's reports as they happen: warnings on the error stream,
// notes and progress on the output.
class ConsoleReporter : public PrepReporter {
  public:
    ConsoleReporter(std::ostream& out, std::ostream& err, bool showProgress)
        : out_(out), err_(err), progress_(out, showProgress) {}
    void warning(const std::string& message) override {
        err_ << "korvel-prep: warning: " << message << "\n";
    }
    // Needs no check of --quiet for the notes of reportPlacement: they are sent only with
    // --verbose, which parseArguments refuses beside --quiet.
    void note(const std::string& message) override { out_ << message << "\n"; }
    void stepBegun(const std::string& label) override { progress_.begin(label); }
    void stepCounted(long long done, long long total) override { progress_.count(done, total); }
    void stepEnded() override { progress_.end(); }

  private:
    std::ostream& out_;
    std::ostream& err_;
    ProgressLine progress_;
};

}  // namespace

int prepareRun(const PrepOptions& o, std::ostream& out, std::ostream& err, bool terminal) {
    ConsoleReporter reporter(out, err, terminal && !o.quiet);
    const PrepOutcome outcome = prepare(o, reporter);
    if (const auto* failure = std::get_if<PrepFailure>(&outcome)) {
        for (const std::string& fault : failure->faults)
            err << "korvel-prep: " << fault << "\n";
        return EXIT_BAD_INPUT;
    }
    // Faults have been printed by now, so --quiet drops just the closing lines of a successful
    // run.
    if (o.quiet)
        return EXIT_PREPARED;
    for (const WrittenRunDirectory& d : std::get<PreparedRun>(outcome).directories) {
        out << d.path << ": " << d.stations << " stations, " << d.elevationPoints
            << " elevation points\n";
    }
    // With several tiles the first one serves as the example: --out survey --tiles 3 names tile-01
    // within survey, while one tile names survey itself.
    out << "run with: cd "
        << (o.tiles > 1 ? (std::filesystem::path(o.outDir) / "tile-01").string() : o.outDir)
        << " && korvel\n";
    return EXIT_PREPARED;
}

}  // namespace korvel::prep
