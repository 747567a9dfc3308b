#pragma once
// Arguments the chain benchmarks take besides Google Benchmark's own.
#include <algorithm>
#include <cstdlib>
#include <cstring>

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

} // namespace benchsupport
