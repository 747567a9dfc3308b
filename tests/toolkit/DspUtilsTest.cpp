/*
 * Checks the DspUtils buffer helpers against small, hand-built KIT_TypedBuf contents. The helpers
 * covered are the silence threshold, zero-filling, resizing with a zeroed tail, appending, removal
 * from the front, halving, elementwise arithmetic, sanitizing and linear blending. Each
 * parameterized suite lists input, argument and expected contents, one row per case. SetValues and
 * Values move data between std::vector and the buffer type. The two consume tests pin down block
 * sizes: one compares against a CopyFrom reference, the other swaps in failing allocation hooks,
 * which must be reset before the test can return.
 */
#include "toolkit/DspUtils.h"
#include "toolkit/KIT_Alloc.h"

#include "tests/toolkit/DspTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Buf = KIT_TypedBuf<double>;
using dsptest::FromVector;
using dsptest::SetValues;
using dsptest::Values;

// One row of the silence table: the samples to load and whether IsAllZero must call them silent.
struct SilenceCase {
    std::vector<double> samples;
    bool silent;
};

class SilenceTest : public ::testing::TestWithParam<SilenceCase> {};

// The threshold is inclusive and applies to the absolute value; every overload
// must agree.
TEST_P(SilenceTest, AllOverloadsAgree) {
    const SilenceCase& c = GetParam();
    Buf buf;
    SetValues(buf, c.samples);
    EXPECT_EQ(DspUtils::IsAllZero(buf), c.silent);
    // The whole-buffer overload and the pointer-plus-count overload must give the same answer for
    // the same samples.
    EXPECT_EQ(DspUtils::IsAllZero(buf.Get(), buf.GetSize()), c.silent);

    // The value in the real part, then in the imaginary part.
    for (int part = 0; part < 2; ++part) {
        KIT_TypedBuf<ComplexValue> cbuf;
        cbuf.Resize(static_cast<int>(c.samples.size()));
        // Every element is written with its other part set to 0.0, so only the tested value can
        // make the buffer non-silent.
        for (size_t i = 0; i < c.samples.size(); ++i)
            cbuf[static_cast<int>(i)] =
                part ? ComplexValue{0.0, c.samples[i]} : ComplexValue{c.samples[i], 0.0};
        EXPECT_EQ(DspUtils::IsAllZero(cbuf), c.silent) << "part " << part;
    }
}

// An empty buffer is silent. 1e-16 and -1e-16 sit on the inclusive bound, while 1.0000001e-16 of
// either sign is just past it. One 0.5 among zeros is enough to fail, and values of magnitude
// 1e-17 still count as silence.
INSTANTIATE_TEST_SUITE_P(Threshold, SilenceTest,
                         ::testing::Values(SilenceCase{{}, true}, SilenceCase{{1e-16}, true},
                                           SilenceCase{{-1e-16}, true},
                                           SilenceCase{{1.0000001e-16}, false},
                                           SilenceCase{{-1.0000001e-16}, false},
                                           SilenceCase{{0, 0, 0, 0.5}, false},
                                           SilenceCase{{0, 1e-17, -1e-17, 0}, true}));

TEST(DspUtilsSilence, NullPointerIsSilentAndCountBounds) {
    // A null pointer counts as silent whatever count is given.
    EXPECT_TRUE(DspUtils::IsAllZero(nullptr, 10));
    const double data[] = {0.0, 1.0};
    // Only the first count elements are read: with count 1, {0.0, 1.0} shows just the zero.
    EXPECT_TRUE(DspUtils::IsAllZero(data, 1));
    EXPECT_FALSE(DspUtils::IsAllZero(data, 2));
}

TEST(DspUtilsFill, FillZeroClearsEveryElementType) {
    Buf d;
    SetValues(d, {1, 2, 3});
    DspUtils::FillZero(d);
    EXPECT_EQ(Values(d), (std::vector<double>{0, 0, 0}));

    // The complex case is checked through IsAllZero, so both re and im of each element must have
    // been cleared.
    KIT_TypedBuf<ComplexValue> c;
    c.Resize(2);
    c[0] = {1, 2};
    c[1] = {3, 4};
    DspUtils::FillZero(c);
    EXPECT_TRUE(DspUtils::IsAllZero(c));

    KIT_TypedBuf<float> f;
    f.Resize(3);
    f[2] = 7.0f;
    DspUtils::FillZero(f);
    EXPECT_EQ(f[2], 0.0f);

    KIT_TypedBuf<int32_t> n;
    n.Resize(3);
    n[1] = 5;
    DspUtils::FillZero(n);
    EXPECT_EQ(n[1], 0);

    double raw[4] = {1, 2, 3, 4};
    // The raw overload clears exactly count elements: with count 3, raw[3] keeps its 4.0.
    DspUtils::FillZero(raw, 3);
    EXPECT_EQ(raw[2], 0.0);
    EXPECT_EQ(raw[3], 4.0);
    DspUtils::FillZero(nullptr, 3); // no crash
}

// Starting contents, the size passed to ResizeFillZeros, and the contents expected afterwards.
struct ResizeCase {
    std::vector<double> start;
    int n;
    std::vector<double> expect;
};

class ResizeFillZerosTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeFillZerosTest, KeepsOldElementsAndZeroesNewOnes) {
    const ResizeCase& c = GetParam();
    Buf buf;
    SetValues(buf, c.start);
    DspUtils::ResizeFillZeros(buf, c.n);
    EXPECT_EQ(Values(buf), c.expect);
}

// Growing {1, 2} to 4 keeps the old values and zero-fills the rest, giving {1, 2, 0, 0}. Shrinking
// truncates, and a size of -1 leaves the buffer empty.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeFillZerosTest,
                         ::testing::Values(ResizeCase{{1, 2}, 4, {1, 2, 0, 0}},
                                           ResizeCase{{1, 2, 3}, 2, {1, 2}},
                                           ResizeCase{{}, 3, {0, 0, 0}},
                                           ResizeCase{{1, 2}, -1, {}}));

// Regrowing within the block must zero the tail even though the bytes are
// still there from before.
TEST(DspUtilsFill, ResizeFillZerosClearsStaleTail) {
    Buf buf;
    SetValues(buf, {1, 2, 3, 4});
    // This shrinks to one element with the second argument false, then regrows to 4. The expected
    // {1, 0, 0, 0} requires that the old 2, 3 and 4 do not reappear.
    buf.Resize(1, false);
    DspUtils::ResizeFillZeros(buf, 4);
    EXPECT_EQ(Values(buf), (std::vector<double>{1, 0, 0, 0}));
}

TEST(DspUtilsAppend, CopiesIntoEmptyAndAppendsOtherwise) {
    Buf dst, src;
    SetValues(src, {1, 2});
    // Appending to an empty destination yields a copy of the source.
    DspUtils::AppendValues(dst, src);
    EXPECT_EQ(Values(dst), (std::vector<double>{1, 2}));
    DspUtils::AppendValues(dst, src);
    EXPECT_EQ(Values(dst), (std::vector<double>{1, 2, 1, 2}));
    // Source and destination are the same buffer. The expected result is the old four values
    // twice, so the source must be read as it stood before the append grew it.
    DspUtils::AppendValues(dst, dst); // self-append
    EXPECT_EQ(Values(dst), (std::vector<double>{1, 2, 1, 2, 1, 2, 1, 2}));
}

struct ConsumeCase {
    int n;
    std::vector<double> expect;
};

class ConsumeLeftTest : public ::testing::TestWithParam<ConsumeCase> {};

TEST_P(ConsumeLeftTest, RemovesFromTheFront) {
    Buf buf;
    SetValues(buf, {1, 2, 3, 4, 5});
    DspUtils::ConsumeLeft(buf, GetParam().n);
    EXPECT_EQ(Values(buf), GetParam().expect);
    if (GetParam().expect.empty()) {
        // Consuming everything must also release the heap block, not only set the size to 0.
        EXPECT_EQ(buf.GetHeapBuf().GetAllocated(), 0);
    }
}

// A count of 0 or a negative count leaves all five values, and 2 drops {1, 2}. A count of 5 or
// more, such as 9, empties the buffer; the empty rows also check that the block was released.
INSTANTIATE_TEST_SUITE_P(Counts, ConsumeLeftTest,
                         ::testing::Values(ConsumeCase{0, {1, 2, 3, 4, 5}},
                                           ConsumeCase{-2, {1, 2, 3, 4, 5}},
                                           ConsumeCase{2, {3, 4, 5}}, ConsumeCase{4, {5}},
                                           ConsumeCase{5, {}}, ConsumeCase{9, {}}));

// Same allocation outcome as a copy-back with CopyFrom: a large buffer cut to a
// small rest shrinks its block, and nothing else is allocated on the way.
TEST(DspUtilsConsume, ShrinksLikeCopyBack) {
    Buf a, reference;
    a.Resize(100000);
    for (int i = 0; i < a.GetSize(); ++i) a[i] = i;
    // reference follows the copy-back path: first a full copy of the 100000 values, then only the
    // last ten copied back over it.
    reference.CopyFrom(a);

    Buf rest;
    // rest gets the last ten values, 99990 to 99999, and CopyFrom puts them into reference, which
    // leaves the block size a copy-back ends with.
    rest.Set(reference.Get() + 99990, 10);
    reference.CopyFrom(rest);

    DspUtils::ConsumeLeft(a, 99990);
    ASSERT_EQ(a.GetSize(), 10);
    // Compared through GetAllocated, ConsumeLeft must end with the same block size as the
    // copy-back rather than keep the 100000-element block.
    EXPECT_EQ(a.GetHeapBuf().GetAllocated(), reference.GetHeapBuf().GetAllocated());
    // Before the cut a[i] == i, so the ten survivors read 99990 to 99999.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], 99990 + i);
}

// When the shrinking reallocation fails the moved elements must still end up
// as the buffer's contents, with the right count.
TEST(DspUtilsConsume, FailedShrinkKeepsTheRest) {
    Buf a;
    a.Resize(100000);
    for (int i = 0; i < a.GetSize(); ++i) a[i] = i;
    // Block size before the cut; it must be unchanged when the shrink cannot allocate.
    const int allocated = a.GetHeapBuf().GetAllocated();

    KIT_AllocHooks failing{};
    failing.malloc_fn = [](size_t) -> void* { return nullptr; };
    failing.realloc_fn = [](void*, size_t) -> void* { return nullptr; };
    // While these hooks are set, every malloc and realloc returns null.
    KIT_SetAllocHooks(failing);
    DspUtils::ConsumeLeft(a, 99990);
    // Restored before any ASSERT can return early, so later tests are not left with failing
    // allocation.
    KIT_ResetAllocHooks();

    ASSERT_EQ(a.GetSize(), 10);
    // The failed reallocation leaves the old block in place, yet the size must read 10.
    EXPECT_EQ(a.GetHeapBuf().GetAllocated(), allocated);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], 99990 + i);
}

TEST(DspUtilsTakeHalf, TruncatesBothKinds) {
    Buf d;
    SetValues(d, {1, 2, 3, 4, 5});
    // Five values keep 5 / 2 = 2, the front two.
    DspUtils::TakeHalf(d);
    EXPECT_EQ(Values(d), (std::vector<double>{1, 2}));

    KIT_TypedBuf<ComplexValue> c;
    c.Resize(4);
    for (int i = 0; i < 4; ++i) c[i] = {double(i), -double(i)};
    // Four complex values keep the first two, so c[1] is still {1, -1}.
    DspUtils::TakeHalf(c);
    ASSERT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c[1].re, 1.0);
    EXPECT_EQ(c[1].im, -1.0);
}

TEST(DspUtilsArithmetic, MultAbsClip) {
    Buf buf;
    SetValues(buf, {-2, 0.5, 3});
    DspUtils::MultValues(buf, 2.0);
    EXPECT_EQ(Values(buf), (std::vector<double>{-4, 1, 6}));
    // With a pointer and a count of 2, only the first two elements are scaled: {-4, 1, 6} becomes
    // {4, -1, 6}.
    DspUtils::MultValues(buf.Get(), 2, -1.0);
    EXPECT_EQ(Values(buf), (std::vector<double>{4, -1, 6}));
    // Values below 0.0 are raised to 0.0, and the rest are unchanged.
    DspUtils::ClipMin(buf, 0.0);
    EXPECT_EQ(Values(buf), (std::vector<double>{4, 0, 6}));
    SetValues(buf, {-3, 2});
    DspUtils::AbsValues(buf);
    EXPECT_EQ(Values(buf), (std::vector<double>{3, 2}));
}

// Non-finite values become silence, finite ones are clamped, and the count
// says how many changed.
TEST(DspUtilsArithmetic, SanitizeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    Buf buf;
    SetValues(buf, {std::nan(""), inf, -inf, 2.5, -2.5, 1.0, -0.75, 0.0});
    // With a limit of 2.0, NaN, +inf and -inf become 0, and 2.5 and -2.5 clamp to 2 and -2. 1.0,
    // -0.75 and 0.0 are inside the limit, which makes 5 changes. The second pass changing nothing
    // shows the result is stable.
    EXPECT_EQ(5, DspUtils::SanitizeValues(buf, 2.0));
    EXPECT_EQ(Values(buf), (std::vector<double>{0, 0, 0, 2, -2, 1, -0.75, 0}));
    EXPECT_EQ(0, DspUtils::SanitizeValues(buf, 2.0));
}

// Weight t and the expected blend of a and b over a's three elements.
struct InterpCase {
    double t;
    std::vector<double> expect;
};

class InterpTest : public ::testing::TestWithParam<InterpCase> {};

// b is longer than a: only a's count is used.
TEST_P(InterpTest, BlendsOverFirstInputsCount) {
    Buf a, b, out;
    SetValues(a, {0, 10, -4});
    SetValues(b, {1, 20, 4, 99});
    // out starts with five 7s, but the expected result has three elements, so Interp must size out
    // to a's count.
    SetValues(out, {7, 7, 7, 7, 7});
    DspUtils::Interp(out, a, b, GetParam().t);
    EXPECT_EQ(Values(out), GetParam().expect);

    std::vector<double> raw(3);
    // The raw overload takes the count explicitly; raw has exactly 3 elements so it compares with
    // the same expected vector.
    DspUtils::Interp(raw.data(), a.Get(), b.Get(), 3, GetParam().t);
    EXPECT_EQ(raw, GetParam().expect);

    KIT_TypedBuf<ComplexValue> ca, cb, cout;
    ca.Resize(3);
    cb.Resize(3);
    for (int i = 0; i < 3; ++i) {
        // Each element carries x in re and -x in im, so each part must blend on its own and the
        // expected im is the negated real result.
        ca[i] = {a[i], -a[i]};
        cb[i] = {b[i], -b[i]};
    }
    DspUtils::Interp(cout, ca, cb, GetParam().t);
    ASSERT_EQ(cout.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cout[i].re, GetParam().expect[static_cast<size_t>(i)]);
        EXPECT_EQ(cout[i].im, -GetParam().expect[static_cast<size_t>(i)]);
    }
}

// t = 0 returns a, and t = 1 returns b. With t = 0.5, the middle element is (10 + 20) / 2 = 15 and
// the last is (-4 + 4) / 2 = 0.
INSTANTIATE_TEST_SUITE_P(Weights, InterpTest,
                         ::testing::Values(InterpCase{0.0, {0, 10, -4}},
                                           InterpCase{1.0, {1, 20, 4}},
                                           InterpCase{0.5, {0.5, 15, 0}}));

TEST(DspUtilsInterp, Interp2DMatchesNestedInterpAndAllowsAliasing) {
    Buf q0, q1, q2, q3;
    SetValues(q0, {0, 1});
    SetValues(q1, {10, 11});
    SetValues(q2, {100, 101});
    SetValues(q3, {1000, 1001});
    const double t0 = 0.25, t1 = 0.75;

    Buf u, v, expect;
    DspUtils::Interp(u, q0, q2, t0);
    DspUtils::Interp(v, q1, q3, t0);
    // The reference blends q0 with q2 and q1 with q3 at t0, then blends those results at t1. For
    // element 0: u = 0 + 0.25 * 100 = 25, v = 10 + 0.25 * 990 = 257.5, and expect = 25 + 0.75 *
    // 232.5 = 199.375.
    DspUtils::Interp(expect, u, v, t1);

    Buf out;
    DspUtils::Interp2D(out, q0, q1, q2, q3, t0, t1);
    EXPECT_EQ(Values(out), Values(expect));

    // Here the output is q0 itself, which is also the first input, so all of q0 must be read
    // before any of it is overwritten.
    DspUtils::Interp2D(q0, q0, q1, q2, q3, t0, t1);
    EXPECT_EQ(Values(q0), Values(expect));
}

} // namespace
