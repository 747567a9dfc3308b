#pragma once
// Console output as usual, and each benchmark's real time per iteration kept
// for the ratios the programs print at the end: the median where the run was
// repeated, else the single run's time. The ratios' one printed form.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchsupport {

class TimesReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as Google Benchmark's own reporter: piped
    // output (the smoke run's log, a file) stays plain text.
    TimesReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            const double ns = run.GetAdjustedRealTime() * NsPerUnit(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") mTimes[name] = ns;
                mAggregated.insert(name);
            } else if (run.iterations > 0 && !mAggregated.count(name)) {
                mTimes[name] = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nanoseconds per iteration of the benchmark function, -1 when it did not run.
    double Ns(const std::string& functionName) const {
        const auto it = mTimes.find(functionName);
        return it == mTimes.end() ? -1.0 : it->second;
    }

private:
    static double NsPerUnit(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kSecond:
            return 1e9;
        default:
            return 1.0;
        }
    }

    std::map<std::string, double> mTimes;
    std::set<std::string> mAggregated;
};

// Prints "ratio <what>: <ours / yardstick>", the one form in which every
// program prints its ratios, so that `grep '^ratio '` over all their output
// collects them; nothing when either figure is missing (not positive).
inline void PrintRatio(const std::string& what, double ours, double yardstick) {
    if (ours > 0 && yardstick > 0) std::printf("ratio %s: %.3f\n", what.c_str(), ours / yardstick);
}

// The time ratios of benchmark functions that both ran, one PrintRatio line each.
struct RatioPair {
    const char* what;
    const char* ours;
    const char* theirs;
};

inline void PrintRatios(const TimesReporter& reporter, std::initializer_list<RatioPair> pairs) {
    for (const RatioPair& p : pairs) PrintRatio(p.what, reporter.Ns(p.ours), reporter.Ns(p.theirs));
}

} // namespace benchsupport
