#pragma once
// Points, sizes, rectangles and affine transforms in CoreGraphics units.
#include <CoreFoundation/CFBase.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef double CGFloat;

typedef struct {
    CGFloat x;
    CGFloat y;
} CGPoint;

typedef struct {
    CGFloat width;
    CGFloat height;
} CGSize;

typedef struct {
    CGPoint origin;
    CGSize size;
} CGRect;

// (x', y') = (a x + c y + tx, b x + d y + ty)
typedef struct {
    CGFloat a, b, c, d;
    CGFloat tx, ty;
} CGAffineTransform;

static inline CGPoint CGPointMake(CGFloat x, CGFloat y) {
    CGPoint p;
    p.x = x;
    p.y = y;
    return p;
}

static inline CGSize CGSizeMake(CGFloat width, CGFloat height) {
    CGSize s;
    s.width = width;
    s.height = height;
    return s;
}

static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    CGRect r;
    r.origin = CGPointMake(x, y);
    r.size = CGSizeMake(width, height);
    return r;
}

static inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d,
                                                      CGFloat tx, CGFloat ty) {
    CGAffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = tx;
    t.ty = ty;
    return t;
}

extern const CGAffineTransform CGAffineTransformIdentity;

// t1 then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);
// The inverse transform; t itself when t cannot be inverted.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);

#ifdef __cplusplus
}
#endif
