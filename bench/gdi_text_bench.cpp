// Drawing the editor's value read-out through the drawing layer against
// FreeType rendering the same glyphs into a plain coverage buffer: the
// layer's own cost is the attributed string, the line, the face lookups and
// the blending on top of FreeType's rasterisation. Prints both times and
// their ratio.
#include "bench/BenchTimes.h"
#include "platform/mac/gdi/Gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Nine characters, so the FreeType loop loads and renders nine glyphs per pass.
constexpr const char* kText = "-120.0 dB";
constexpr int kWidth = 96;
// Both the context and the coverage buffer are 96 x 24; FreeType pixels outside it are dropped.
constexpr int kHeight = 24;

void BM_GdiDrawText(benchmark::State& state) {
    GdiContext* context = GdiCreateMemoryContext(kWidth, kHeight);
    // Size 14 and weight 700 match the bold Tahoma file FreeType loads at 14 pixels.
    GdiObject* font = GdiCreateFont(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    if (context == nullptr || font == nullptr) {
        state.SkipWithError("no context or font");
        return;
    }
    GdiSelectObject(context, font);
    GdiSetTextColor(context, 0xFFFFFF);
    GdiSetBkMode(context, GDI_BK_OPAQUE);
    for (auto _ : state) {
        // Rebuilt inside the loop so every call starts from the full 96 x 24 box, whatever the
        // call does through the pointer.
        GdiRect rect{0, 0, kWidth, kHeight};
        benchmark::DoNotOptimize(GdiDrawText(context, kText, -1, &rect,
                                             GDI_DT_SINGLELINE | GDI_DT_NOPREFIX | GDI_DT_NOCLIP));
        benchmark::ClobberMemory();
    }
    GdiDeleteObject(font);
    GdiDeleteContext(context);
}
BENCHMARK(BM_GdiDrawText);

// The same glyphs, unhinted at 14 pixels, placed by their unhinted
// advances with the fraction in the outline, coverage copied into a buffer.
void BM_FreeTypeRender(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, "/usr/share/wine/fonts/tahomabd.ttf", 0, &face) != 0) {
        state.SkipWithError("no FreeType face");
        return;
    }
    // 14 * 64 is 14 points in 26.6 fixed point; at 72 dpi that is 14 pixels.
    FT_Set_Char_Size(face, 0, 14 * 64, 72, 72);
    std::vector<FT_UInt> glyphs;
    for (const char* p = kText; *p != '\0'; ++p)
        glyphs.push_back(FT_Get_Char_Index(face, static_cast<unsigned char>(*p)));
    std::vector<unsigned char> buffer(kWidth * kHeight);
    for (auto _ : state) {
        // Cleared each pass because the copy writes only the pixels a glyph's bitmap covers.
        std::memset(buffer.data(), 0, buffer.size());
        double pen = 0;
        for (FT_UInt g : glyphs) {
            FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            FT_GlyphSlot slot = face->glyph;
            // The pen's fraction moves the outline in 1/64 pixel units: pen 17.4 gives whole 17
            // and a shift of 25.
            const double whole = static_cast<int>(pen);
            FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>((pen - whole) * 64), 0);
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
            const FT_Bitmap& bitmap = slot->bitmap;
            const int left = static_cast<int>(whole) + slot->bitmap_left;
            // Puts the glyph's top row bitmap_top rows above row 11 of the buffer.
            const int top = 11 - slot->bitmap_top;
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                const int y = top + static_cast<int>(r);
                if (y < 0 || y >= kHeight) continue;
                for (unsigned c = 0; c < bitmap.width; ++c) {
                    const int x = left + static_cast<int>(c);
                    // Overlapping glyphs are not blended; the later glyph's coverage replaces the
                    // earlier one's.
                    if (x >= 0 && x < kWidth)
                        buffer[y * kWidth + x] = bitmap.buffer[r * bitmap.pitch + c];
                }
            }
            // linearHoriAdvance is 16.16 fixed point, so dividing by 65536 keeps the fractional
            // advance for the next glyph's shift.
            pen += slot->linearHoriAdvance / 65536.0;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    // The face is released before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRender);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Ns("BM_GdiDrawText");
    const double theirs = reporter.Ns("BM_FreeTypeRender");
    // Prints only when both times are positive.
    if (ours > 0 && theirs > 0) {
        std::printf("\"%s\" in Tahoma Bold 14: %.2f us per call, FreeType alone %.2f us\n", kText,
                    ours * 1e-3, theirs * 1e-3);
    }
    benchsupport::PrintRatio("value read-out, drawing layer / FreeType-only render", ours, theirs);
    benchmark::Shutdown();
    return 0;
}
