#pragma once
// The model check of the benchmarks that run the whole plug-in.
#include "framework/IGraphicsFolder.h"
#include "plugin/MaskPredictor.h"
#include "tests/support/StemvoltaTestHost.h"

#include <cstdio>

namespace benchsupport {

// Whether every stem's model loads from the resources folder modelsDir. A
// folder without "dummy.txt" or the model files loads no networks, and the
// chain then runs without them, far faster than the real thing: false, after
// a line on standard error that begins with program.
inline bool AllModelsLoad(const char* program, const char* modelsDir) {
    const testmodels::TestStemvolta plug(new IGraphicsFolder(modelsDir));
    const MaskPredictor* predictor = plug.GetPredictor();
    bool loaded = predictor != nullptr;
    for (int k = 0; loaded && k < MaskPredictor::kNumStems; ++k) loaded = predictor->HasModel(k);
    if (!loaded)
        std::fprintf(stderr,
                     "%s: %s holds no loadable dnn-model-source0..3.model beside \"dummy.txt\"\n",
                     program, modelsDir);
    return loaded;
}

} // namespace benchsupport
