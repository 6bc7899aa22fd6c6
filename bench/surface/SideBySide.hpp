// Runs the registered benchmarks and, after Google Benchmark's own report,
// prints every pair of figures that differ only in their last name part, the
// straightforward variant beside the accelerated one, with their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvel::bench {

// The last name part of the straightforward and of the accelerated variant.
inline constexpr const char* STRAIGHTFORWARD = "EverySlot";
inline constexpr const char* ACCELERATED = "Sweep";

// Passes every batch of runs to the console report unchanged and also keeps one time per
// benchmark, so pairs build up across ReportRuns calls and can only be printed once all benchmarks
// have run.
class SideBySideReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions the median stands for the benchmark; without,
            // its only run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Single repetitions of a repeated benchmark fail both tests, so they cannot overwrite
            // the median.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            // The function name leaves out suffixes such as "/repeats:5", which would otherwise be
            // taken for the variant.
            const std::string& name = run.run_name.function_name;
            const auto cut = name.rfind('/');
            if (cut == std::string::npos)
                continue;
            // The first sight of a name creates its entry with both times at zero;
            // "Triangulate/Lattice50x58/Sweep" goes under "Triangulate/Lattice50x58".
            Figures& figures = pairs_[name.substr(0, cut)];
            const std::string variant = name.substr(cut + 1);
            // Both variants are brought to milliseconds so that their ratio holds even if their
            // units differ: 2500 us becomes 2.5.
            const double milliseconds = run.GetAdjustedRealTime() * toMilliseconds(run.time_unit);
            if (variant == STRAIGHTFORWARD)
                figures.straightforward = milliseconds;
            if (variant == ACCELERATED)
                figures.accelerated = milliseconds;
            // The two variants of a pair usually arrive one after the other, so the last name is
            // compared before the whole list is searched.
            if (order_.empty() || order_.back() != name.substr(0, cut)) {
                bool seen = false;
                for (const std::string& known : order_)
                    seen = seen || known == name.substr(0, cut);
                if (!seen)
                    order_.push_back(name.substr(0, cut));
            }
        }
    }

    void printSideBySide() const {
        std::printf("\nSide by side, one thread (this machine has %u cores), median real time:\n",
                    std::thread::hardware_concurrency());
        std::printf("%-44s %14s %14s %8s\n", "", "straightforward", "accelerated", "ratio");
        for (const std::string& name : order_) {
            // at() cannot throw here, because a name enters order_ only after its entry in pairs_
            // exists.
            const Figures& f = pairs_.at(name);
            // A time still at zero means that variant was filtered out, failed or does not exist;
            // skipping the pair also avoids a division by zero.
            if (f.straightforward <= 0.0 || f.accelerated <= 0.0)
                continue;
            // A ratio above 1 means the accelerated variant is faster: 12 ms against 3 ms prints
            // 4.00x.
            std::printf("%-44s %11.3f ms %11.3f ms %7.2fx\n", name.c_str(), f.straightforward,
                        f.accelerated, f.straightforward / f.accelerated);
        }
    }

  private:
    struct Figures {
        double straightforward = 0.0;
        double accelerated = 0.0;
    };

    static double toMilliseconds(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e-6;
            case benchmark::kMicrosecond:
                return 1e-3;
            case benchmark::kMillisecond:
                return 1.0;
            case benchmark::kSecond:
                return 1e3;
        }
        return 1.0;
    }

    std::map<std::string, Figures> pairs_;
    // Names in order of first appearance, which the map, sorted by name, does not keep.
    std::vector<std::string> order_;
};

// The body of a benchmark program's main().
inline int runSideBySide(int argc, char** argv) {
    // Initialize takes the flags it knows out of argv, so whatever is left counts as unrecognized
    // and ends the program before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSideBySide();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korvel::bench
