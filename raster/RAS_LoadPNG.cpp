#include "raster/RAS_LoadPNG.h"

#include "raster/RAS_ImageLoader.h"
#include "raster/RAS_MemBitmap.h"
#include "toolkit/KIT_Alloc.h"

#include <CoreFoundation/CoreFoundation.h>
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

unsigned char gSwapRB = 0;

// The largest pixel block a bitmap can hold: every byte offset fits an int,
// with room for the 64-byte alignment of the first pixel.
constexpr int64_t kMaxPixelBytes = INT_MAX - 63;

struct MemoryCursor {
    const uint8_t* next;
    size_t left;
};

// Everything one decode owns. It lives in the caller's frame, so it is
// still reachable when libpng's error return lands back in Decode.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    RAS_IBitmap* given = nullptr;
    RAS_MemBitmap* created = nullptr;
    png_bytep* rows = nullptr;
    bool storedTopDown = false; // memory form: isFlipped is not consulted
    bool swapRB = false;
};

// libpng must not return from its error function (its fallback would print
// and abort), so the error function jumps back itself.
void PNGCBAPI OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PNGCBAPI OnPngWarning(png_structp, png_const_charp) {}

// Past the end the buffer reads as zeros, which libpng then refuses as a
// bad chunk.
void PNGCBAPI ReadFromMemory(png_structp png, png_bytep out, png_size_t wanted) {
    MemoryCursor* cursor = static_cast<MemoryCursor*>(png_get_io_ptr(png));
    std::memset(out, 0, wanted);
    const size_t n = cursor->left < wanted ? cursor->left : wanted;
    if (n == 0) return;
    std::memcpy(out, cursor->next, n);
    cursor->next += n;
    cursor->left -= n;
}

bool CreateReader(PngJob* job) {
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (job->png == nullptr) return false;
    job->info = png_create_info_struct(job->png);
    if (job->info != nullptr) return true;
    png_destroy_read_struct(&job->png, nullptr, nullptr);
    return false;
}

// Frees libpng's state and the row table, and on failure a bitmap made here.
void ReleaseJob(PngJob* job, bool failed) {
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    KIT_Free(job->rows);
    job->rows = nullptr;
    if (failed) {
        delete job->created;
        job->created = nullptr;
    }
}

// Bytes A, R, G, B (as libpng leaves them) to 0xAARRGGBB, whose memory
// order is B, G, R, A: a byte reversal of each pixel.
void ConvertRow(RAS_pixel* row, int width, bool swapRB) {
    for (int x = 0; x < width; ++x) {
        const RAS_pixel p = __builtin_bswap32(row[x]);
        row[x] = swapRB ? (p & 0xff00ff00u) | (p >> 16 & 0xff) | (p & 0xff) << 16 : p;
    }
}

// Asks libpng for 8-bit A, R, G, B whatever the stored format.
void RequestArgb(png_structp png, png_infop info, int depth, int colourType) {
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        colourType |= PNG_COLOR_MASK_ALPHA;
    }
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if ((colourType & ~PNG_COLOR_MASK_ALPHA) == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
    if (colourType & PNG_COLOR_MASK_ALPHA)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
}

// Reads the picture from the source already set on job->png. On every path
// the libpng state and row table are freed; on failure a bitmap made here
// is deleted. No object with a destructor may live in the frames between
// here and libpng's error jump.
RAS_IBitmap* Decode(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) {
        ReleaseJob(job, true);
        return nullptr;
    }
    png_structp png = job->png;
    png_read_info(png, job->info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, job->info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    // libpng caps each side at 2^31 - 1; the product may still exceed any
    // bitmap, and is refused before a pixel is allocated.
    if (int64_t(width) * int64_t(height) > kMaxPixelBytes / 4) png_error(png, "too large");
    RequestArgb(png, job->info, depth, colourType);

    const int w = int(width), h = int(height);
    RAS_IBitmap* bitmap = job->given;
    if (bitmap != nullptr) {
        bitmap->resize(w, h);
    } else {
        job->created = new (std::nothrow) RAS_MemBitmap(w, h, 4);
        bitmap = job->created;
    }
    if (bitmap == nullptr || bitmap->getWidth() != w || bitmap->getHeight() != h ||
        bitmap->getBits() == nullptr)
        png_error(png, "no bitmap");

    job->rows = static_cast<png_bytep*>(KIT_Malloc(sizeof(png_bytep) * size_t(h)));
    if (job->rows == nullptr) png_error(png, "no row table");
    for (int y = 0; y < h; ++y) {
        RAS_pixel* row = job->storedTopDown ? bitmap->getBits() + intptr_t(y) * bitmap->getRowSpan()
                                            : bitmap->rowAt(y);
        job->rows[y] = reinterpret_cast<png_bytep>(row);
    }
    png_read_image(png, job->rows);
    for (int y = 0; y < h; ++y)
        ConvertRow(reinterpret_cast<RAS_pixel*>(job->rows[y]), w, job->swapRB);
    ReleaseJob(job, false);
    return bitmap;
}

RAS_IBitmap* LoadWithExtensionCheck(const char* name, bool checkExtension, RAS_IBitmap* bitmap) {
    if (checkExtension && !RAS_HasExtension(name, ".png")) return nullptr;
    return RAS_LoadPNG(name, bitmap);
}

const char* PngExtensions() {
    static const char kList[] = "PNG files (*.PNG)\0*.PNG\0";
    return kList;
}

RAS_ImageLoader gPngLoader = {LoadWithExtensionCheck, PngExtensions, nullptr};

struct PngLoaderRegistration {
    PngLoaderRegistration() { RAS_RegisterImageLoader(&gPngLoader); }
} gPngLoaderRegistration;

} // namespace

RAS_IBitmap* RAS_LoadPNG(const char* path, RAS_IBitmap* bitmap) {
    if (path == nullptr) return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    PngJob job;
    job.given = bitmap;
    job.swapRB = gSwapRB != 0;
    RAS_IBitmap* result = nullptr;
    if (CreateReader(&job)) {
        png_init_io(job.png, file);
        result = Decode(&job);
    }
    std::fclose(file);
    return result;
}

RAS_IBitmap* RAS_LoadPNGFromMemory(const void* data, size_t length, RAS_IBitmap* bitmap) {
    if (data == nullptr || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return nullptr;
    MemoryCursor cursor{static_cast<const uint8_t*>(data), length};
    PngJob job;
    job.given = bitmap;
    job.storedTopDown = true;
    if (!CreateReader(&job)) return nullptr;
    png_set_read_fn(job.png, &cursor, ReadFromMemory);
    return Decode(&job);
}

RAS_IBitmap* RAS_LoadPNGFromResource(const char* name, RAS_IBitmap* bitmap) {
    if (name == nullptr || std::strlen(name) > 400) return nullptr;
    char path[2048];
    CFURLRef url = CFBundleCopyBundleURL(CFBundleGetMainBundle());
    if (url == nullptr) return nullptr;
    const bool found =
        CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), 1536);
    CFRelease(url);
    if (!found) return nullptr;
    std::snprintf(path + std::strlen(path), sizeof(path) - std::strlen(path),
                  "/Contents/Resources/%s", name);
    return RAS_LoadPNG(path, bitmap);
}

RAS_IBitmap* RAS_LoadPNGNone() {
    return nullptr;
}

void RAS_SetPNGSwapRB(int flag) {
    gSwapRB = flag != 0;
}
