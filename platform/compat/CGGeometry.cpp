/*
 * Affine helpers for the compatibility layer, with points treated as row vectors, so x' = a·x +
 * c·y + tx. Concat(t1, t2) applies t1 first, then t2.
 */
#include <CoreGraphics/CGGeometry.h>

extern "C" {

const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return CGAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                 t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                 t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                                 t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return CGPointMake(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform m) {
    CGFloat det = m.a * m.d - m.b * m.c;
    // A singular matrix comes back unchanged rather than inverted, so callers must test the
    // determinant themselves, as CGContextDrawImage does.
    if (det == 0) return m;
    return CGAffineTransformMake(m.d / det, -m.b / det, -m.c / det, m.a / det,
                                 (m.c * m.ty - m.d * m.tx) / det, (m.b * m.tx - m.a * m.ty) / det);
}

} // extern "C"
