/*
 * Fills 8-bit RGBA bitmap contexts and checks the bytes they produce. Bitmap owns a zeroed pixel
 * buffer, a colour space and a context, so every test starts from black and reads pixels straight
 * from memory. The tests cover channel order for each layout, refused layouts, antialiased and
 * hard coverage, clipping stacked with the graphics state, flipped coordinates, nonzero-winding
 * path fills, very distant coordinates, strokes, image copies, and colour and path helpers.
 * Coverage and Reds read the red byte of the skip-last layout, where byte 0 is red.
 */
#include <CoreGraphics/CoreGraphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class Bitmap {
public:
    // mPixels is built in the initialiser list, so the buffer exists before the context is created
    // over it. A row is w * 4 bytes, with no padding.
    Bitmap(int w, int h, CGBitmapInfo info) : mPixels(size_t(w) * h * 4, 0) {
        mSpace = CGColorSpaceCreateDeviceRGB();
        mContext = CGBitmapContextCreate(mPixels.data(), w, h, 8, size_t(w) * 4, mSpace, info);
    }
    // The context is released in the body, before the member vector holding its pixels is
    // destroyed.
    ~Bitmap() {
        CGContextRelease(mContext);
        CGColorSpaceRelease(mSpace);
    }
    // Copying is deleted because two copies would release the same context and colour space twice.
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    CGContextRef context() const { return mContext; }
    uint8_t* bytes() { return mPixels.data(); }

private:
    std::vector<uint8_t> mPixels;
    CGColorSpaceRef mSpace = nullptr;
    CGContextRef mContext = nullptr;
};

struct LayoutCase {
    CGBitmapInfo info;
    // 0.5 * 255 = 127.5 rounds to 128, and 0.25 * 255 = 63.75 rounds to 64, which gives the 128
    // and 64 below.
    uint8_t expected[4]; // bytes of one pixel after an opaque fill of (1, 0.5, 0.25)
};

TEST(CGBitmapContext, PutsEachChannelWhereItsLayoutSays) {
    for (const LayoutCase& c : {
             // Skip-first without a byte order stores X, R, G, B; with 32-bit little-endian order
             // the same word is stored B, G, R, X. Premultiplied layouts write 255 for alpha, and
             // skip-last puts the unused byte at the end.
             LayoutCase{kCGImageAlphaNoneSkipFirst, {0, 255, 128, 64}},
             LayoutCase{kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little, {64, 128, 255, 0}},
             LayoutCase{kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little,
                        {64, 128, 255, 255}},
             LayoutCase{kCGImageAlphaNoneSkipLast, {255, 128, 64, 0}},
             LayoutCase{kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big,
                        {255, 128, 64, 255}},
         }) {
        Bitmap b(1, 1, c.info);
        ASSERT_NE(b.context(), nullptr) << c.info;
        CGContextSetRGBFillColor(b.context(), 1, 0.5, 0.25, 1);
        CGContextFillRect(b.context(), CGRectMake(0, 0, 1, 1));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.bytes()[i], c.expected[i]) << c.info << " byte " << i;
    }
}

TEST(CGBitmapContext, RefusesLayoutsItCannotDraw) {
    uint8_t pixels[64];
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The refused cases are 16 bits per component, a row of 7 bytes for 2 four-byte pixels, a
    // layout with no fourth byte, zero width, null pixel data and a null colour space.
    EXPECT_EQ(CGBitmapContextCreate(pixels, 2, 2, 16, 16, space, kCGImageAlphaNoneSkipFirst),
              nullptr);
    EXPECT_EQ(CGBitmapContextCreate(pixels, 2, 2, 8, 7, space, kCGImageAlphaNoneSkipFirst),
              nullptr);
    EXPECT_EQ(CGBitmapContextCreate(pixels, 2, 2, 8, 8, space, kCGImageAlphaNone), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(pixels, 0, 2, 8, 8, space, kCGImageAlphaNoneSkipFirst),
              nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 2, 2, 8, 8, space, kCGImageAlphaNoneSkipFirst),
              nullptr);
    EXPECT_EQ(CGBitmapContextCreate(pixels, 2, 2, 8, 8, nullptr, kCGImageAlphaNoneSkipFirst),
              nullptr);
    CGColorSpaceRelease(space);
}

// Red bytes (kCGImageAlphaNoneSkipLast: byte 0) of a row of pixels.
std::vector<int> Reds(Bitmap& b, int count) {
    // Pixel i starts at byte i * 4.
    std::vector<int> reds;
    for (int i = 0; i < count; ++i) reds.push_back(b.bytes()[i * 4]);
    return reds;
}

TEST(CGContext, FillCoversPartialPixelsOnlyWithAntialiasing) {
    Bitmap b(3, 1, kCGImageAlphaNoneSkipLast);
    CGContextSetRGBFillColor(b.context(), 1, 0, 0, 1);
    // The rect spans x 0.5 to 1.5, half of pixel 0 and half of pixel 1, so each gets 255 * 0.5,
    // which rounds to 128; pixel 2 stays 0.
    CGContextFillRect(b.context(), CGRectMake(0.5, 0, 1, 1));
    EXPECT_EQ(Reds(b, 3), (std::vector<int>{128, 128, 0}));

    Bitmap hard(3, 1, kCGImageAlphaNoneSkipLast);
    CGContextSetShouldAntialias(hard.context(), false);
    CGContextSetRGBFillColor(hard.context(), 1, 0, 0, 1);
    CGContextFillRect(hard.context(), CGRectMake(0.5, 0, 1, 1)); // only pixel 0's centre is inside
    EXPECT_EQ(Reds(hard, 3), (std::vector<int>{255, 0, 0}));

    // Half alpha over black.
    Bitmap half(1, 1, kCGImageAlphaNoneSkipLast);
    CGContextSetRGBFillColor(half.context(), 1, 1, 1, 0.5);
    // The rect covers the whole pixel, so only alpha weighs the colour: 255 * 0.5 rounds to 128
    // over black.
    CGContextFillRect(half.context(), CGRectMake(-5, -5, 10, 10));
    EXPECT_EQ(Reds(half, 1), (std::vector<int>{128}));
}

TEST(CGContext, OpaqueWholePixelFillsMatchTheBlendingPath) {
    // Alpha 1 over whole pixels takes the storing fast path; an alpha just
    // below 1 (still weight 255 per pixel) takes the blending path.
    for (CGBitmapInfo info :
         {CGBitmapInfo(kCGImageAlphaNoneSkipFirst),
          CGBitmapInfo(kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little)}) {
        for (bool antialias : {true, false}) {
            // Both bitmaps are 7 x 5. The fill is the intersection of the clip x 1..6, y 0..4 and
            // the rect x 0..4, y 1..10, so x 1..4 by y 1..4, and the comparison covers all 140
            // bytes.
            Bitmap fast(7, 5, info);
            Bitmap plain(7, 5, info);
            for (Bitmap* b : {&fast, &plain}) {
                CGContextSetShouldAntialias(b->context(), antialias);
                CGContextClipToRect(b->context(), CGRectMake(1, 0, 5, 4));
                // 0.9999 * 255 is 254.97, which rounds to the same weight of 255, so any
                // difference between the bitmaps would come from the two code paths.
                CGContextSetRGBFillColor(b->context(), 0.2, 0.6, 1, b == &fast ? 1.0 : 0.9999);
                CGContextFillRect(b->context(), CGRectMake(0, 1, 4, 9));
            }
            EXPECT_EQ(std::vector<uint8_t>(fast.bytes(), fast.bytes() + 140),
                      std::vector<uint8_t>(plain.bytes(), plain.bytes() + 140));
        }
    }
}

TEST(CGContext, ClipStacksWithTheGraphicsState) {
    Bitmap b(4, 1, kCGImageAlphaNoneSkipLast);
    CGContextRef c = b.context();
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextSaveGState(c);
    CGContextClipToRect(c, CGRectMake(1, 0, 2, 1));
    // 0.2 * 255 = 51, and the clip limits the fill to pixels 1 and 2.
    CGContextSetRGBFillColor(c, 0.2, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1));
    EXPECT_EQ(Reds(b, 4), (std::vector<int>{0, 51, 51, 0}));
    CGContextRestoreGState(c); // clip and colour come back
    CGContextRestoreGState(c); // unmatched: ignored
    // After the restore the clip is the whole bitmap and the colour is full red again, so only
    // pixel 0 changes.
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(Reds(b, 4), (std::vector<int>{255, 51, 51, 0}));
}

TEST(CGContext, FlippedUserSpaceMatchesTheRows) {
    // Two rows; with the flip, user y 0 is the top row, memory row 0.
    Bitmap b(1, 2, kCGImageAlphaNoneSkipLast);
    CGContextRef c = b.context();
    // Translate then scale maps user y to device 2 - y, so the user rect y 0..1 lands on device y
    // 1..2. The assertions show that this is memory row 0, while byte 4, in row 1, stays black.
    CGContextTranslateCTM(c, 0, 2);
    CGContextScaleCTM(c, 1, -1);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(b.bytes()[0], 255);
    EXPECT_EQ(b.bytes()[4], 0);
    CGContextClipToRect(c, CGRectMake(0, 1, 1, 1));
    // The clip box is reported in user space, so it has the user rect's origin y 1 and height 1,
    // not the device coordinates.
    CGRect clip = CGContextGetClipBoundingBox(c);
    EXPECT_DOUBLE_EQ(clip.origin.y, 1);
    EXPECT_DOUBLE_EQ(clip.size.height, 1);
    CGAffineTransform ctm = CGContextGetCTM(c);
    EXPECT_DOUBLE_EQ(ctm.d, -1);
    EXPECT_DOUBLE_EQ(ctm.ty, 2);
}

// Sum of the red bytes of a w x h kCGImageAlphaNoneSkipLast bitmap, in pixels.
double Coverage(Bitmap& b, int w, int h) {
    // A fully red pixel adds 255, so dividing the sum by 255 counts covered pixels, with partial
    // pixels adding fractions.
    double sum = 0;
    for (int i = 0; i < w * h; ++i) sum += b.bytes()[i * 4];
    return sum / 255;
}

TEST(CGContext, FilledPathsCoverTheirArea) {
    struct Case {
        const char* name;
        bool antialias;
        double area; // expected covered pixels
        double slack;
    };
    // The triangle's area is 10 * 10 / 2 = 50. Without antialiasing a pixel (i, j) is filled when
    // its centre satisfies x + y < 10, that is i + j <= 8, which gives 1 + 2 + ... + 9 = 45
    // pixels.
    for (Case c : {Case{"triangle", true, 50, 0.5}, Case{"triangleCentres", false, 45, 0}}) {
        Bitmap b(10, 10, kCGImageAlphaNoneSkipLast);
        CGContextSetShouldAntialias(b.context(), c.antialias);
        CGContextSetRGBFillColor(b.context(), 1, 0, 0, 1);
        CGContextMoveToPoint(b.context(), 0, 0);
        CGContextAddLineToPoint(b.context(), 10, 0);
        CGContextAddLineToPoint(b.context(), 0, 10);
        CGContextClosePath(b.context());
        CGContextFillPath(b.context());
        EXPECT_NEAR(Coverage(b, 10, 10), c.area, c.slack) << c.name;
    }

    // Nonzero winding: two squares drawn the same way round cover their
    // union once; the same square twice the other way round leaves a hole.
    Bitmap b(10, 10, kCGImageAlphaNoneSkipLast);
    CGContextSetRGBFillColor(b.context(), 1, 0, 0, 1);
    CGContextAddRect(b.context(), CGRectMake(0, 0, 6, 6));
    CGContextAddRect(b.context(), CGRectMake(3, 3, 6, 6));
    CGContextFillPath(b.context());
    // Two 6 x 6 squares overlapping in a 3 x 3 square: 36 + 36 - 9 = 63 pixels.
    EXPECT_NEAR(Coverage(b, 10, 10), 36 + 36 - 9, 1e-9);

    Bitmap ring(10, 10, kCGImageAlphaNoneSkipLast);
    CGContextSetRGBFillColor(ring.context(), 1, 0, 0, 1);
    CGContextAddRect(ring.context(), CGRectMake(0, 0, 10, 10));
    // The inner square is traced in the opposite direction to the outer rect, so its winding
    // number is 0 and its 36 pixels stay empty.
    CGContextMoveToPoint(ring.context(), 2, 2);
    CGContextAddLineToPoint(ring.context(), 2, 8);
    CGContextAddLineToPoint(ring.context(), 8, 8);
    CGContextAddLineToPoint(ring.context(), 8, 2);
    CGContextClosePath(ring.context());
    CGContextFillPath(ring.context());
    EXPECT_NEAR(Coverage(ring, 10, 10), 100 - 36, 1e-9);

    Bitmap disc(20, 20, kCGImageAlphaNoneSkipLast);
    CGContextSetRGBFillColor(disc.context(), 1, 0, 0, 1);
    CGContextAddEllipseInRect(disc.context(), CGRectMake(2, 2, 16, 16));
    CGContextFillPath(disc.context());
    // Radius 8 gives pi * 64, about 201 pixels; the slack allows for the edge approximating the
    // curve.
    EXPECT_NEAR(Coverage(disc, 20, 20), 3.14159265 * 64, 1.5);
}

// Coordinates far beyond the int range: a path around the bitmap covers it
// all, one far away covers nothing.
TEST(CGContext, FarPathsAreClippedNotLost) {
    for (bool antialias : {true, false}) {
        Bitmap around(10, 10, kCGImageAlphaNoneSkipLast);
        CGContextSetShouldAntialias(around.context(), antialias);
        CGContextSetRGBFillColor(around.context(), 1, 0, 0, 1);
        // Edges at plus and minus 3e9 are beyond the 32-bit int range; the fill must still cover
        // all 100 pixels, both with and without antialiasing.
        CGContextAddRect(around.context(), CGRectMake(-3e9, -3e9, 6e9, 6e9));
        CGContextFillPath(around.context());
        EXPECT_NEAR(Coverage(around, 10, 10), 100, 1e-9) << antialias;

        Bitmap away(10, 10, kCGImageAlphaNoneSkipLast);
        CGContextSetShouldAntialias(away.context(), antialias);
        CGContextSetRGBFillColor(away.context(), 1, 0, 0, 1);
        CGContextAddRect(away.context(), CGRectMake(1e12, -1e12, 5, 5));
        CGContextFillPath(away.context());
        EXPECT_EQ(Coverage(away, 10, 10), 0) << antialias;
    }

    // Rect fills, clips and images far to the right draw nothing.
    Bitmap b(10, 10, kCGImageAlphaNoneSkipLast);
    CGContextSetRGBFillColor(b.context(), 1, 0, 0, 1);
    CGContextFillRect(b.context(), CGRectMake(1e12, 0, 5, 5));
    EXPECT_EQ(Coverage(b, 10, 10), 0);
    CGContextSaveGState(b.context());
    // A clip far away leaves an empty clip, so the full-bitmap fill inside the saved state draws
    // nothing.
    CGContextClipToRect(b.context(), CGRectMake(1e12, 0, 5, 5));
    CGContextFillRect(b.context(), CGRectMake(0, 0, 10, 10));
    CGContextRestoreGState(b.context());
    EXPECT_EQ(Coverage(b, 10, 10), 0);
    CGContextFillRect(b.context(), CGRectMake(0, 0, 10, 10));
    CGImageRef image = CGBitmapContextCreateImage(b.context());
    // A crop rect wholly outside the image gives no image, and drawing into a far rect leaves the
    // target black.
    EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(1e12, 0, 5, 5)), nullptr);
    Bitmap target(10, 10, kCGImageAlphaNoneSkipLast);
    CGContextDrawImage(target.context(), CGRectMake(1e12, 0, 5, 5), image);
    EXPECT_EQ(Coverage(target, 10, 10), 0);
    CGImageRelease(image);
}

TEST(CGContext, StrokesCoverWidthTimesLength) {
    Bitmap b(20, 5, kCGImageAlphaNoneSkipLast);
    CGContextSetRGBStrokeColor(b.context(), 1, 0, 0, 1);
    // A width of 2 on a line along y 2 covers y 1 to 3 of the 5-pixel-high bitmap.
    CGContextSetLineWidth(b.context(), 2);
    CGContextAddLineToPoint(b.context(), 4, 2); // no current point: starts the subpath
    CGContextAddLineToPoint(b.context(), 14, 2);
    CGContextStrokePath(b.context());
    // Square ends: (10 + 2) x 2 pixels.
    EXPECT_NEAR(Coverage(b, 20, 5), 24, 1e-9);
    CGContextStrokePath(b.context()); // the path is gone: nothing more
    EXPECT_NEAR(Coverage(b, 20, 5), 24, 1e-9);
}

TEST(CGImage, CopiesPixelsAndDrawsTopRowAtTheTop) {
    // A premultiplied 2 x 2 context: half-transparent red at the top left.
    Bitmap source(2, 2, kCGImageAlphaPremultipliedLast);
    // With a premultiplied layout, half-transparent red is stored as about 128 red with 128 alpha.
    CGContextSetRGBFillColor(source.context(), 1, 0, 0, 0.5);
    CGContextFillRect(source.context(), CGRectMake(0, 1, 1, 1)); // device row 1 is the top row
    CGImageRef image = CGBitmapContextCreateImage(source.context());
    ASSERT_EQ(CGImageGetWidth(image), 2u);
    ASSERT_EQ(CGImageGetHeight(image), 2u);

    // Drawn 1:1 into an opaque context, the straight colour blends back.
    Bitmap target(2, 2, kCGImageAlphaNoneSkipLast);
    // The premultiplied 128 drawn over opaque black comes out as 128, and the pixel one row down,
    // at byte 8, stays 0.
    CGContextDrawImage(target.context(), CGRectMake(0, 0, 2, 2), image);
    EXPECT_EQ(target.bytes()[0], 128); // memory row 0 is the top row
    EXPECT_EQ(target.bytes()[8], 0);

    CGImageRef part = CGImageCreateWithImageInRect(
        image, CGRectMake(-1, -1, 1.5, 1.5)); // rounds out to pixel (0, 0)
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(CGImageGetWidth(part), 1u);
    EXPECT_EQ(CGImageGetHeight(part), 1u);
    EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(2, 0, 1, 1)), nullptr);

    // Stretched over the whole target with nearest pixels: all of it red.
    Bitmap stretched(2, 2, kCGImageAlphaNoneSkipLast);
    CGContextSetInterpolationQuality(stretched.context(), kCGInterpolationNone);
    // One source pixel stretched to 2 x 2 with no interpolation copies the same 128 red into all
    // four pixels.
    CGContextDrawImage(stretched.context(), CGRectMake(0, 0, 2, 2), part);
    EXPECT_EQ(Reds(stretched, 4), (std::vector<int>{128, 128, 128, 128}));
    CGImageRelease(part);
    CGImageRelease(image);
}

TEST(CGContext, ColoursAndPaths) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGFloat v[4] = {0.5, 2.0, -1.0, 0.25};
    // Components are clamped to 0..1, so 2.0 becomes 1 and -1.0 becomes 0; alpha 0.25 is already
    // in range.
    CGColorRef colour = CGColorCreate(space, v);
    const CGFloat* got = CGColorGetComponents(colour);
    EXPECT_DOUBLE_EQ(got[0], 0.5);
    EXPECT_DOUBLE_EQ(got[1], 1.0); // clamped
    EXPECT_DOUBLE_EQ(got[2], 0.0);
    EXPECT_DOUBLE_EQ(CGColorGetAlpha(colour), 0.25);
    EXPECT_EQ(CGColorCreate(nullptr, v), nullptr);
    CGColorRelease(colour);
    CGColorSpaceRelease(space);

    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddRect(path, nullptr, CGRectMake(1, 2, 3, 4));
    CGAffineTransform shift = CGAffineTransformMake(1, 0, 0, 1, 10, 0);
    // The shift moves the unit square to x 10..11, so the box spans x 1..11, width 10, and y 0..6,
    // height 6.
    CGPathAddRect(path, &shift, CGRectMake(0, 0, 1, 1));
    CGRect box = CGPathGetBoundingBox(path);
    EXPECT_DOUBLE_EQ(box.origin.x, 1);
    EXPECT_DOUBLE_EQ(box.size.width, 10);
    EXPECT_DOUBLE_EQ(box.size.height, 6);
    CGPathRelease(path);
}

} // namespace
