#pragma once
// The library-wide list of image loaders. Records are static objects that
// register themselves at start-up (prepended, never removed); the PNG loader
// is the one this library registers. Nothing in the program walks the list:
// pictures are loaded through RAS_LoadPNG directly.
#include "raster/RAS_IBitmap.h"

struct RAS_ImageLoader {
    // [main thread] Loads the picture at name (a UTF-8 path) into bitmap, or
    // into a new RAS_MemBitmap owned by the caller when bitmap is null.
    // checkExtension: refuse a name whose extension is not the loader's.
    // Null on any failure.
    RAS_IBitmap* (*load)(const char* name, bool checkExtension, RAS_IBitmap* bitmap);
    // (description, pattern) pairs of NUL-terminated strings laid end to
    // end, ended by an empty string.
    const char* (*extensions)();
    RAS_ImageLoader* next;
};

// Head of the list; null while nothing is registered.
extern RAS_ImageLoader* RAS_ImageLoaderList;

// [start-up, one thread] Prepends loader (a static object) to the list.
void RAS_RegisterImageLoader(RAS_ImageLoader* loader);

// [any thread] True when name's extension (the tail from its last '.', '/'
// or '\\'; the whole name when it has none) equals extension, ignoring ASCII
// case. extension includes its dot (".png").
bool RAS_HasExtension(const char* name, const char* extension);
