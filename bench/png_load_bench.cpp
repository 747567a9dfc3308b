// Loading the editor's largest picture (the 72 x 12960 knob strip) with
// RAS_LoadPNG against libpng's own simplified read of the same file to
// RGBA: both open the file, decode every row and allocate the pixels.
// Prints both times and their ratio.
#include "bench/BenchTimes.h"
#include "raster/RAS_LoadPNG.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The path is fixed when the program is built, so a moved or missing file makes both benchmarks
// stop with an error instead of timing nothing.
const std::string kPath = std::string(STEMVOLTA_SOURCE_DIR) + "/plugin/resources/blue-knob.png";

void BM_RasLoadPNG(benchmark::State& state) {
    for (auto _ : state) {
        // The bitmap is freed at the end of every iteration, so each timed pass includes
        // allocating and releasing the pixels.
        std::unique_ptr<RAS_IBitmap> picture(RAS_LoadPNG(kPath.c_str(), nullptr));
        if (!picture) {
            state.SkipWithError("picture not loaded");
            return;
        }
        benchmark::DoNotOptimize(picture->getBits());
    }
}
BENCHMARK(BM_RasLoadPNG)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplifiedRead(benchmark::State& state) {
    for (auto _ : state) {
        // The simplified libpng API needs the struct zeroed and its version set before the file is
        // opened.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, kPath.c_str())) {
            state.SkipWithError("libpng cannot open the picture");
            return;
        }
        image.format = PNG_FORMAT_RGBA;
        // PNG_IMAGE_SIZE depends on the format just set: 72 x 12960 pixels at 4 bytes each need
        // 3,732,480 bytes.
        void* pixels = std::malloc(PNG_IMAGE_SIZE(image));
        // A row stride of 0 asks libpng for tightly packed rows; on failure the reader is released
        // here, while a successful finish releases it itself.
        if (!pixels || !png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
            std::free(pixels);
            png_image_free(&image);
            state.SkipWithError("libpng cannot read the picture");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
}
BENCHMARK(BM_LibpngSimplifiedRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Ns("BM_RasLoadPNG");
    const double theirs = reporter.Ns("BM_LibpngSimplifiedRead");
    if (ours > 0 && theirs > 0) {
        // The times are in nanoseconds, so 2,500,000 ns prints as 2.50 ms.
        std::printf(
            "blue-knob.png (72 x 12960): RAS_LoadPNG %.2f ms, libpng simplified read %.2f ms\n",
            ours * 1e-6, theirs * 1e-6);
    }
    benchsupport::PrintRatio("knob strip load, RAS_LoadPNG / libpng simplified read", ours, theirs);
    benchmark::Shutdown();
    return 0;
}
