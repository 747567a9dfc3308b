#pragma once
// Integer rectangle in editor pixels, y growing downwards. The right and
// bottom edges are exclusive for Contains. Intersects is not symmetric: a
// rectangle whose R equals the other's L (or B the other's T) intersects it,
// the other way round it does not; the redraw relies on the generous side
// only to draw a control a little more often. {0, 0, 0, 0} is the empty
// rectangle and only it.
struct IRECT {
    int L = 0, T = 0, R = 0, B = 0;

    IRECT() = default;
    IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

    bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
    void Clear() { *this = IRECT(); }
    int W() const { return R - L; }
    int H() const { return B - T; }

    bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }

    bool Intersects(const IRECT& other) const {
        return !Empty() && !other.Empty() && R >= other.L && L < other.R && B >= other.T &&
               T < other.B;
    }

    // Accumulates other into this: an empty side contributes nothing.
    void Union(const IRECT& other) {
        if (other.Empty()) return;
        if (Empty()) {
            *this = other;
            return;
        }
        if (other.L < L) L = other.L;
        if (other.T < T) T = other.T;
        if (other.R > R) R = other.R;
        if (other.B > B) B = other.B;
    }

    // The overlap of this and other; empty when they do not overlap in area.
    IRECT Intersect(const IRECT& other) const {
        if (Empty() || other.Empty()) return IRECT();
        IRECT r(L > other.L ? L : other.L, T > other.T ? T : other.T, R < other.R ? R : other.R,
                B < other.B ? B : other.B);
        if (r.L >= r.R || r.T >= r.B) return IRECT();
        return r;
    }

    bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
    bool operator!=(const IRECT& o) const { return !(*this == o); }
};
