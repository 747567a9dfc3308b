// 2048-point complex forward + inverse transform: ours beside FFTW3 (planned
// with FFTW_MEASURE, in place) in the same run; prints both times and their
// ratio.
#include "bench/BenchArgs.h"
#include "bench/BenchTimes.h"
#include "toolkit/Fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Transform length shared by both benchmarks; every scale factor below is 1.0 / kSize.
constexpr int kSize = 2048;

// Seed 1 gives both benchmarks the same 2048 values in [-1, 1) on every run, and the braced list
// evaluates re before im.
std::vector<ComplexValue> Input() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<ComplexValue> x(kSize);
    for (ComplexValue& v : x) v = {u(rng), u(rng)};
    return x;
}

void BM_Ours(benchmark::State& state) {
    // Called before the timed loop, so its cost stays out of the timing.
    FftInit();
    std::vector<ComplexValue> x = Input();
    for (auto _ : state) {
        FftComplex(x.data(), kSize, 0);
        FftComplex(x.data(), kSize, 1);
        // The same 1/2048 scaling the FFTW loop applies, so both sides time identical work per
        // pass.
        for (ComplexValue& v : x) v = {v.re * (1.0 / kSize), v.im * (1.0 / kSize)};
        benchmark::DoNotOptimize(x.data());
    }
}

void BM_Fftw(benchmark::State& state) {
    fftw_complex* x = fftw_alloc_complex(kSize);
    // FFTW_MEASURE overwrites the array while planning, so the input is copied in only after both
    // plans exist.
    fftw_plan forward = fftw_plan_dft_1d(kSize, x, x, FFTW_FORWARD, FFTW_MEASURE);
    fftw_plan backward = fftw_plan_dft_1d(kSize, x, x, FFTW_BACKWARD, FFTW_MEASURE);
    const std::vector<ComplexValue> input = Input();
    for (int i = 0; i < kSize; ++i) {
        x[i][0] = input[i].re;
        x[i][1] = input[i].im;
    }
    for (auto _ : state) {
        fftw_execute(forward);
        fftw_execute(backward);
        for (int i = 0; i < kSize; ++i) {
            // FFTW's transforms are unnormalised, so forward then backward returns the input times
            // 2048; scaling by 1/2048 keeps the values from growing 2048-fold each pass.
            x[i][0] *= 1.0 / kSize;
            x[i][1] *= 1.0 / kSize;
        }
        benchmark::DoNotOptimize(x);
    }
    // Plans are destroyed before the buffer they were made on is freed.
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(x);
}

BENCHMARK(BM_Ours);
BENCHMARK(BM_Fftw);

} // namespace

int main(int argc, char** argv) {
    benchsupport::Initialize(argc, argv, 1.0);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Ns("BM_Ours"), fftw = reporter.Ns("BM_Fftw");
    // Prints only when both times are positive.
    if (ours > 0 && fftw > 0) {
        std::printf("2048-point complex forward+inverse: ours %.0f ns, FFTW %.0f ns "
                    "(target: ratio at most 2.0)\n",
                    ours, fftw);
    }
    benchsupport::PrintRatio("2048-point complex forward+inverse, ours / FFTW", ours, fftw);
    benchmark::Shutdown();
    return 0;
}
