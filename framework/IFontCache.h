#pragma once
// The process-wide font cache: one cached-glyph font per text style (size,
// orientation, style and face name), shared by all plug-in instances of the
// process and deleted at EmptyAll, which the graphics context runs at exit
// before the drawing layer frees its pools (the fonts hold drawing-layer
// fonts).
#include "framework/IResourceCache.h"

class RAS_IFont;

struct IFontCacheEntry {
    static constexpr int kNameSize = 32; // face name bytes with the NUL

    int mSize;
    int mOrientation;
    int mStyle;
    char mName[kNameSize];
    RAS_IFont* mFont; // owned
    ~IFontCacheEntry();
};

class IFontCache : public IResourceCache<IFontCacheEntry> {
public:
    // [any thread] The one cache, created on first use and never destroyed.
    static IFontCache& Get();

    // [any thread] The font cached for the style, null when none. name is
    // compared bytewise over its first kNameSize - 1 bytes.
    RAS_IFont* Find(int size, int orientation, int style, const char* name);
    // [any thread] may allocate. Takes ownership of font; false when the
    // entry could not be stored (then the font is deleted).
    bool Add(int size, int orientation, int style, const char* name, RAS_IFont* font);

private:
    IFontCache() = default;
};
