#pragma once
// A resources folder of made-up pictures for the builder's tests, and a
// context that measures text as size / 2 pixels a character, size high.
#include "TestEffect.h"

#include "framework/IGraphicsFolder.h"
#include "raster/RAS_MemBitmap.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Picture sizes by base name: width, height (frames stacked).
struct FakePicture {
    const char* name;
    int w, h;
};
inline const FakePicture kFakePictures[] = {
    {"knob", 72, 72 * 180}, {"small", 36, 36 * 180}, {"field", 80, 15}, {"logo", 36, 36 * 31},
    {"name", 150, 20},      {"help", 24, 24},        {"two", 10, 20},   {"meter", 8, 8 * 10},
};

inline RAS_IBitmap* FakePictureLoader(const char* path) {
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    for (const FakePicture& p : kFakePictures)
        if (std::string(base) == std::string(p.name) + ".png") {
            auto* bitmap = new RAS_MemBitmap(p.w, p.h);
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) bitmap->rowAt(y)[x] = 0xff000000u | RAS_pixel(y);
            return bitmap;
        }
    return nullptr;
}

// The folder: an empty file per picture, and the marker "dummy.txt" unless
// told otherwise.
class FakeResources {
public:
    explicit FakeResources(bool marker = true) : mFolder("helper-pictures"), path(mFolder.Path()) {
        for (const FakePicture& p : kFakePictures) Touch(std::string(p.name) + ".png");
        if (marker) Touch("dummy.txt");
    }
    FakeResources(const FakeResources&) = delete;
    FakeResources& operator=(const FakeResources&) = delete;

private:
    testsupport::TempFolder mFolder;

public:
    const std::string path;

private:
    void Touch(const std::string& name) {
        if (FILE* f = std::fopen(mFolder.Path(name).c_str(), "wb")) std::fclose(f);
    }
};

class MeasuringGraphics : public IGraphicsFolder {
public:
    MeasuringGraphics(const char* folder, int w, int h) : IGraphicsFolder(folder, nullptr, w, h) {
        SetPictureLoader(FakePictureLoader);
    }
    bool MeasureIText(IText* text, const char* str, IRECT* rect) override {
        const int w = int(std::strlen(str)) * text->mSize / 2;
        rect->R = rect->L + w;
        rect->B = rect->T + text->mSize;
        return true;
    }
};
