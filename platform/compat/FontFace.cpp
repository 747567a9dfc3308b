#include "platform/compat/FontFace.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace compat {

namespace {

// FreeType creates and frees faces through one library object; those calls
// are serialised here (glyph work runs under each face's mutex). Never
// destroyed, like the faces.
std::mutex& LibraryMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

#define WINE_FONTS "/usr/share/wine/fonts/"
#define DEJAVU_FONTS "/usr/share/fonts/truetype/dejavu/"

// Never destroyed: faces outlive every font, also during exit.
FontFace* Faces(size_t& count) {
    static FontFace* faces = new FontFace[7]{
        {"Tahoma", "Tahoma", WINE_FONTS "tahoma.ttf"},
        {"Tahoma Bold", "Tahoma-Bold", WINE_FONTS "tahomabd.ttf", "Tahoma"},
        {"Monaco", "Monaco", DEJAVU_FONTS "DejaVuSansMono.ttf"},
        {"Monaco Bold", "Monaco-Bold", DEJAVU_FONTS "DejaVuSansMono-Bold.ttf"},
        {"Monaco Italic", "Monaco-Italic", DEJAVU_FONTS "DejaVuSansMono-Oblique.ttf"},
        {"Monaco Bold Italic", "Monaco-BoldItalic", DEJAVU_FONTS "DejaVuSansMono-BoldOblique.ttf"},
        {"DejaVu Sans", "DejaVuSans", DEJAVU_FONTS "DejaVuSans.ttf"},
    };
    count = 7;
    return faces;
}

FT_Fixed ToFixed(CGFloat v) {
    return static_cast<FT_Fixed>(std::lround(v * 65536.0));
}

} // namespace

const FontFace* FontFace::Find(const std::string& name) {
    size_t count;
    FontFace* faces = Faces(count);
    for (size_t i = 0; i < count; ++i) {
        if (name == faces[i].mDisplay || name == faces[i].mPostScript)
            return faces[i].Load() ? &faces[i] : nullptr;
    }
    return nullptr;
}

const FontFace* FontFace::Label() {
    return Find("DejaVuSans");
}

bool FontFace::Load() const {
    std::call_once(mLoadOnce, [this] {
        FT_Library library = Library();
        if (library == nullptr) return;
        FT_Face face = nullptr;
        {
            std::lock_guard<std::mutex> lock(LibraryMutex());
            if (FT_New_Face(library, mPath, 0, &face) != 0) return;
        }
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            std::lock_guard<std::mutex> lock(LibraryMutex());
            FT_Done_Face(face);
            return;
        }
        mUnitsPerEm = face->units_per_EM;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFF) {
            mAscender = os2->sTypoAscender;
            mDescender = -os2->sTypoDescender;
            mLineGap = os2->sTypoLineGap;
        } else {
            mAscender = face->ascender;
            mDescender = -face->descender;
            mLineGap = face->height - face->ascender + face->descender;
        }
        if (mLineGap < 0) mLineGap = 0;
        for (uint32_t code = 0; code < 128; ++code)
            mAscii[code] = static_cast<CGGlyph>(FT_Get_Char_Index(face, code));
        std::vector<FT_Fixed> advances(static_cast<size_t>(face->num_glyphs));
        if (!advances.empty() && FT_Get_Advances(face, 0, static_cast<FT_UInt>(advances.size()),
                                                 FT_LOAD_NO_SCALE, advances.data()) == 0)
            mAdvances.assign(advances.begin(), advances.end());
        FindEmboldening(face);
        mFace = face;
    });
    return mFace != nullptr;
}

namespace {

// The outline box of a character's glyph in font units; false when the
// face has no outline for it.
bool OutlineBox(FT_Face face, uint32_t code, FT_BBox& box) {
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    return true;
}

} // namespace

void FontFace::FindEmboldening(FT_Face face) const {
    const FontFace* regular = mRegular != nullptr ? Find(mRegular) : nullptr;
    if (regular == nullptr || regular == this || regular->mUnitsPerEm != mUnitsPerEm) return;
    // A real bold design has other outlines for these; a file that repeats
    // the regular ones (same boxes) needs emboldening.
    std::lock_guard<std::mutex> lock(regular->mMutex);
    for (uint32_t code : {'l', 'H', 'o', 'S', '/'}) {
        FT_BBox mine, theirs;
        if (!OutlineBox(face, code, mine) || !OutlineBox(regular->mFace, code, theirs) ||
            std::memcmp(&mine, &theirs, sizeof mine) != 0)
            return;
    }
    // A one-stem letter's advance grows by as much as the bold design's
    // stem is wider, its bearings staying: that is the strength.
    int strength = AdvanceOf(mAscii['l']) - regular->AdvanceOf(regular->mAscii['l']);
    if (strength <= 0 || strength > static_cast<int>(mUnitsPerEm) / 4) return;
    mEmbolden = strength;
    // The two files number their glyphs differently: a character's glyph
    // in each gives the advance gained. The bold glyph keeps the regular
    // bearings: its ink, emboldened, is stretched across to fill the gain
    // (a stem's gain is the strength itself, a slash's far more). A glyph
    // no character maps to is only emboldened.
    mEmboldenStretch.assign(mAdvances.size(), 1.0f);
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
         code = FT_Get_Next_Char(face, code, &glyph)) {
        FT_UInt theirs = FT_Get_Char_Index(regular->mFace, code);
        FT_BBox box;
        if (glyph >= mAdvances.size() || theirs == 0 ||
            FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
            continue;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        const double ink = static_cast<double>(box.xMax - box.xMin);
        const double gain = mAdvances[glyph] - regular->AdvanceOf(static_cast<CGGlyph>(theirs));
        if (ink > 0)
            mEmboldenStretch[glyph] =
                static_cast<float>(std::min(1.6, std::max(0.8, (ink + gain) / (ink + strength))));
    }
}

float FontFace::EmboldenStretchOf(CGGlyph glyph) const {
    return glyph < mEmboldenStretch.size() ? mEmboldenStretch[glyph] : 1.0f;
}

CGGlyph FontFace::GlyphOf(uint32_t code) const {
    if (code < 128) return mAscii[code];
    std::lock_guard<std::mutex> lock(mMutex);
    FT_UInt glyph = FT_Get_Char_Index(mFace, code);
    return glyph > 0xFFFF ? 0 : static_cast<CGGlyph>(glyph);
}

int FontFace::AdvanceOf(CGGlyph glyph) const {
    return glyph < mAdvances.size() ? mAdvances[glyph] : 0;
}

void FontFace::Draw(CGCompatContext& context, const CGGlyph* glyphs, const CGPoint* origins,
                    size_t count, CGFloat size, const CGAffineTransform& transform,
                    const uint8_t rgb[3], unsigned alpha, bool antialias) const {
    CGCompatContext::PixelBox clip = context.ClipBox();
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || alpha == 0 || size <= 0) return;
    // The matrix carries the direction only; the size is set in 26.6 points.
    FT_Matrix matrix;
    matrix.xx = ToFixed(transform.a);
    matrix.yx = ToFixed(transform.b);
    matrix.xy = ToFixed(transform.c);
    matrix.yy = ToFixed(transform.d);
    bool identity =
        matrix.xx == 0x10000 && matrix.yy == 0x10000 && matrix.xy == 0 && matrix.yx == 0;

    std::lock_guard<std::mutex> lock(mMutex);
    if (FT_Set_Char_Size(mFace, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0)
        return;
    // Font units to 26.6 pixels at this size.
    const CGFloat unitScale = size * 64 / mUnitsPerEm;
    FT_Int32 loadFlags =
        FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | (antialias ? 0 : FT_LOAD_TARGET_MONO);
    for (size_t i = 0; i < count; ++i) {
        // Pixel positions are taken in 64 bits from origins within this bound;
        // a glyph farther out cannot reach the clip.
        constexpr CGFloat kFarthest = 1e15;
        if (!(std::fabs(origins[i].x) < kFarthest && std::fabs(origins[i].y) < kFarthest)) continue;
        if (FT_Load_Glyph(mFace, glyphs[i], loadFlags) != 0) continue;
        FT_GlyphSlot slot = mFace->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        if (mEmbolden > 0) {
            // Strokes grow by the strength across and half of it upwards
            // (FreeType keeps the left edge and the baseline); then the ink
            // is stretched from its left edge.
            FT_Pos across = static_cast<FT_Pos>(std::lround(mEmbolden * unitScale));
            FT_Outline_EmboldenXY(&slot->outline, across, across / 2);
            const float stretch = EmboldenStretchOf(glyphs[i]);
            if (stretch != 1.0f) {
                FT_BBox box;
                FT_Outline_Get_CBox(&slot->outline, &box);
                FT_Matrix widen = {ToFixed(stretch), 0, 0, 0x10000};
                FT_Outline_Translate(&slot->outline, -box.xMin, 0);
                FT_Outline_Transform(&slot->outline, &widen);
                FT_Outline_Translate(&slot->outline, box.xMin, 0);
            }
        }
        if (!identity) FT_Outline_Transform(&slot->outline, &matrix);
        // Whole pixels go to the bitmap's position, the fraction into the outline.
        CGFloat fx = std::floor(origins[i].x);
        CGFloat fy = std::floor(origins[i].y);
        FT_Outline_Translate(&slot->outline,
                             static_cast<FT_Pos>(std::lround((origins[i].x - fx) * 64)),
                             static_cast<FT_Pos>(std::lround((origins[i].y - fy) * 64)));
        if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        // Row r of the bitmap covers device y = top - 1 - r.
        int64_t left = static_cast<int64_t>(fx) + slot->bitmap_left;
        int64_t top = static_cast<int64_t>(fy) + slot->bitmap_top;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            int64_t y = top - 1 - static_cast<int64_t>(r);
            if (y < clip.y0 || y >= clip.y1) continue;
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            for (unsigned c = 0; c < bitmap.width; ++c) {
                int64_t x = left + static_cast<int64_t>(c);
                if (x < clip.x0 || x >= clip.x1) continue;
                unsigned coverage = mono ? ((row[c >> 3] >> (7 - (c & 7))) & 1) * 255 : row[c];
                unsigned weight = (coverage * alpha + 127) / 255;
                if (weight != 0)
                    context.Blend(static_cast<int>(x), static_cast<int>(y), rgb, weight);
            }
        }
    }
}

} // namespace compat
