#pragma once
// Arguments the benchmark programs take besides Google Benchmark's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace benchsupport {

// Takes --seconds=N (defaultSeconds without it, at least 1) and
// --models=DIR (into *modelsDir) out of the arguments, leaving the rest.
inline double TakeSecondsAndModels(int& argc, char** argv, const char** modelsDir,
                                   double defaultSeconds) {
    double seconds = defaultSeconds;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::max(1.0, std::atof(argv[i] + 10));
        else if (std::strncmp(argv[i], "--models=", 9) == 0)
            *modelsDir = argv[i] + 9;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return seconds;
}

// benchmark::Initialize with defaultMinTime seconds as each benchmark's
// minimum time unless the command line gives --benchmark_min_time, so that
// one flag shortens every benchmark of a program (a brief smoke run passes
// --benchmark_min_time=0.01; a MinTime set at registration would override
// the flag). The arguments Google Benchmark does not know stay in argv.
inline void Initialize(int& argc, char** argv, double defaultMinTime) {
    static std::string flag;
    flag = "--benchmark_min_time=" + std::to_string(defaultMinTime);
    // argv[0], the default, then the caller's flags: a later flag wins.
    std::vector<char*> args;
    args.push_back(argv[0]);
    args.push_back(&flag[0]);
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    // The default is always consumed, so what is left fits argv.
    for (int i = 0; i < count; ++i) argv[i] = args[static_cast<size_t>(i)];
    argv[count] = nullptr;
    argc = count;
}

} // namespace benchsupport
