/*
 * Reshapes packed coverage maps in place: a quarter turn through a caller-supplied copy, and a
 * threshold to 0 or 255. It also marks effect pixels, which needs a thresholded map because only
 * 255 counts as ink.
 */
#include "raster/RAS_GlyphShape.h"

#include <cstring>

void RAS_RotateGlyph(uint8_t* map, int width, int height, bool anticlockwise, uint8_t* scratch) {
    // The old map is copied whole because the new rows, height bytes long, overwrite bytes that
    // are still to be read.
    std::memcpy(scratch, map, size_t(width) * size_t(height));
    // New picture: `width` rows of `height` bytes.
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            map[i * height + j] = anticlockwise ? scratch[j * width + (width - 1 - i)]
                                                : scratch[(height - 1 - j) * width + i];
}

void RAS_ThresholdGlyph(uint8_t* map, int count) {
    for (int i = 0; i < count; ++i) map[i] = map[i] > 130 ? 255 : 0;
}

void RAS_MarkGlyphEffect(uint8_t* map, int width, int height, bool shadow) {
    auto ink = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && map[y * width + x] == 255;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Only 0 pixels can become 128. Since ink() tests for 255, earlier marks never count
            // as ink.
            if (map[y * width + x] != 0) continue;
            const bool near =
                shadow ? ink(x - 1, y) || ink(x - 1, y - 1) || ink(x, y - 1)
                       : ink(x, y - 1) || ink(x, y + 1) || ink(x - 1, y) || ink(x + 1, y);
            if (near) map[y * width + x] = 128;
        }
}
