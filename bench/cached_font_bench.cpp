// The editor's value read-out "-120.0 dB" in Tahoma Bold 15 drawn with the
// cached font: the first call (the font attached afresh, so every glyph is
// rasterised) and the cached calls, against drawing the same text through
// the drawing layer, which the cached font spares the editor. Prints the
// three times and the ratios of both calls to the drawing layer's.
#include "bench/BenchTimes.h"
#include "platform/mac/gdi/Gdi.h"
#include "raster/RAS_CachedFont.h"
#include "raster/RAS_MemBitmap.h"

#include <cstdio>

namespace {

// Times one short text drawn three ways and prints how they compare. The first-call benchmark
// re-attaches the font on every iteration, so each draw rasterises the glyphs again. The cached
// benchmark draws once untimed and then measures only draws from the filled cache. The
// drawing-layer benchmark draws the same text, font and colour into a memory context. main reads
// the three times back through TimesReporter, which gives -1 for a benchmark that did not run.
constexpr const char* kText = "-120.0 dB";
constexpr int kWidth = 96;
constexpr int kHeight = 24;
constexpr RAS_pixel kColour = 0xFFF0F0FFu;

// The caller owns the returned handle: the first-call benchmark deletes it itself, while the
// cached benchmark hands it to the font with RAS_FONT_OWNS_HANDLE.
GdiObject* ReadoutFont() {
    return GdiCreateFont(15, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
}

void BM_CachedFontFirstCall(benchmark::State& state) {
    GdiObject* handle = ReadoutFont();
    RAS_CachedFont font;
    font.SetTextColor(kColour);
    RAS_MemBitmap bitmap(kWidth, kHeight, 4);
    for (auto _ : state) {
        font.SetFromHFont(handle, 0); // forgets every glyph
        // A fresh rectangle on each pass, so every call gets the same input whatever DrawText does
        // with the one it is given.
        RAS_Rect rect{0, 0, kWidth, kHeight};
        benchmark::DoNotOptimize(
            font.DrawText(&bitmap, kText, -1, &rect, RAS_TEXT_NOCLIP | RAS_TEXT_CENTER));
        benchmark::ClobberMemory();
    }
    // The font was attached without ownership, so it is detached before its handle is deleted.
    font.SetFromHFont(nullptr, 0);
    GdiDeleteObject(handle);
}
BENCHMARK(BM_CachedFontFirstCall);

void BM_CachedFontCachedCall(benchmark::State& state) {
    RAS_CachedFont font;
    font.SetFromHFont(ReadoutFont(), RAS_FONT_OWNS_HANDLE);
    font.SetTextColor(kColour);
    RAS_MemBitmap bitmap(kWidth, kHeight, 4);
    RAS_Rect first{0, 0, kWidth, kHeight};
    // This untimed draw fills the glyph cache, so the loop below times only cached draws.
    font.DrawText(&bitmap, kText, -1, &first, RAS_TEXT_NOCLIP | RAS_TEXT_CENTER);
    for (auto _ : state) {
        RAS_Rect rect{0, 0, kWidth, kHeight};
        benchmark::DoNotOptimize(
            font.DrawText(&bitmap, kText, -1, &rect, RAS_TEXT_NOCLIP | RAS_TEXT_CENTER));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CachedFontCachedCall);

void BM_GdiDrawText(benchmark::State& state) {
    GdiContext* context = GdiCreateMemoryContext(kWidth, kHeight);
    GdiObject* font = ReadoutFont();
    if (context == nullptr || font == nullptr) {
        state.SkipWithError("no context or font");
        return;
    }
    GdiSelectObject(context, font);
    // The drawing layer takes the colour without its top byte, hence the mask.
    GdiSetTextColor(context, kColour & 0xFFFFFF);
    for (auto _ : state) {
        GdiRect rect{0, 0, kWidth, kHeight};
        benchmark::DoNotOptimize(
            GdiDrawText(context, kText, -1, &rect,
                        GDI_DT_SINGLELINE | GDI_DT_NOPREFIX | GDI_DT_NOCLIP | GDI_DT_CENTER));
        benchmark::ClobberMemory();
    }
    GdiSelectObject(context, GdiTypeCode(GDI_OBJ_FONT));
    GdiDeleteObject(font);
    GdiDeleteContext(context);
}
BENCHMARK(BM_GdiDrawText);

} // namespace

int main(int argc, char** argv) {
    // Plain Google Benchmark start-up: no default minimum time is added, unlike
    // benchsupport::Initialize.
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double first = reporter.Ns("BM_CachedFontFirstCall");
    const double cached = reporter.Ns("BM_CachedFontCachedCall");
    const double layer = reporter.Ns("BM_GdiDrawText");
    // The summary needs all three times; PrintRatio skips a missing figure by itself.
    if (first > 0 && cached > 0 && layer > 0) {
        std::printf(
            "\"%s\": cached font first call %.2f us, cached calls %.3f us, drawing layer %.2f us\n",
            kText, first * 1e-3, cached * 1e-3, layer * 1e-3);
    }
    benchsupport::PrintRatio("value read-out, cached font cached call / drawing layer", cached,
                             layer);
    benchsupport::PrintRatio("value read-out, cached font first call / drawing layer", first,
                             layer);
    benchmark::Shutdown();
    return 0;
}
