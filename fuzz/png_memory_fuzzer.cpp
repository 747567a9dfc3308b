// PNG decoding of arbitrary bytes, from memory and from a file. A decoded
// picture has a size and every pixel readable and loads the same into a
// given bitmap; anything else is refused with null. The file form may
// refuse a truncated picture that memory decodes (memory reads zeros past
// the end), but what it decodes equals the memory form.
#include "fuzz/FuzzSupport.h"
#include "raster/RAS_LoadPNG.h"
#include "raster/RAS_MemBitmap.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using fuzzsupport::Check;

// Pictures claiming more pixels than this are not tried: their blocks
// would only measure the allocator, not the decoder.
constexpr uint64_t kMaxPixels = 1u << 16;

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool SamePixels(RAS_IBitmap* a, RAS_IBitmap* b) {
    if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight()) return false;
    for (int y = 0; y < a->getHeight(); ++y)
        for (int x = 0; x < a->getWidth(); ++x)
            if (a->rowAt(y)[x] != b->rowAt(y)[x]) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header chunk's width and height follow the signature and chunk head.
    if (size >= 24 && uint64_t(BigEndian(data + 16)) * BigEndian(data + 20) > kMaxPixels) return 0;
    std::unique_ptr<RAS_IBitmap> picture(RAS_LoadPNGFromMemory(data, size, nullptr));
    RAS_MemBitmap given(3, 5, 4);
    RAS_IBitmap* into = RAS_LoadPNGFromMemory(data, size, &given);
    Check((into != nullptr) == (picture != nullptr));
    if (!picture) return 0;
    Check(picture->getWidth() >= 1 && picture->getHeight() >= 1);
    Check(into == &given && SamePixels(picture.get(), &given));

    const int fd = fuzzsupport::MemoryFile(data, size);
    if (fd < 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    std::unique_ptr<RAS_IBitmap> fromFile(RAS_LoadPNG(path, nullptr));
    close(fd);
    Check(fromFile == nullptr || SamePixels(picture.get(), fromFile.get()));
    return 0;
}
