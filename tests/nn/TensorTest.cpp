/*
 * Exercises nn::Tensor across shape changes, copies and moves, memory alignment and reuse,
 * printing, arithmetic and reading tensor records from a stream. The shape tests fill a tensor,
 * reshape it, then check both the new dims and which values survive. The arithmetic tests
 * recompute every dot product with an independent reference of the chosen kernel's summation order
 * and demand bit-identical floats, over lengths and thread counts picked to reach each kernel. The
 * record tests run every byte sequence through both a seekable stream and a one-byte-at-a-time
 * stream, and expect the same messages and outcome from each.
 */
#include "nn/nn_tensor.h"

#include "nn/nn_dispatcher.h"
#include "tests/nn/NnTestSupport.h"
#include "tests/support/AllocCounter.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Dims = nn::Tensor::Dims;
using nntest::Messages;
using nntest::ModelBytes;
using nntest::reportsOf;
using nntest::sameBits;
using nntest::valuesOf;

nn::Tensor makeTensor(const Dims& dims, const std::vector<float>& values) {
    return nntest::tensorOf(dims, values);
}

// Values are deterministic for a seed, with mantissas in [-1, 1) scaled by 2^-10 up to 2^10, so
// sums mix very different magnitudes and a change in summation order shows up in the rounded bits.
std::vector<float> spread(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> m(-1.0f, 1.0f);
    std::uniform_int_distribution<int> e(-10, 10);
    std::vector<float> v(n);
    for (float& x : v) x = std::ldexp(m(rng), e(rng));
    return v;
}

TEST(TensorTest, EraseDummyDimsKeepsTheLastDimension) {
    const struct {
        Dims in, out;
    } cases[] = {{{1, 1, 5}, {5}},    {{5, 1}, {5, 1}}, {{1, 5, 1}, {5, 1}}, {{1, 1}, {1}},
                 {{5, 1, 1}, {5, 1}}, {{7}, {7}},       {{1}, {1}},          {{2, 1, 3}, {2, 3}}};
    // Every size-1 dimension is dropped except a trailing one, and an all-ones shape keeps a
    // single 1: {1, 5, 1} becomes {5, 1} and {2, 1, 3} becomes {2, 3}.
    for (const auto& c : cases) {
        nn::Tensor t = makeTensor(c.in, {});
        // The first element is written before the reshape so the check after it shows that the
        // data was kept.
        t[0] = 3.0f;
        t.eraseDummyDims();
        EXPECT_EQ(t.dims(), c.out) << nn::formatDims(c.in);
        EXPECT_EQ(t[0], 3.0f);
    }
}

TEST(TensorTest, FlattenGivesOneDimensionOfTheElementCount) {
    nn::Tensor t = makeTensor({2, 3, 4}, {1, 2, 3});
    t.flatten();
    // 2 * 3 * 4 = 24 elements in one dimension, and a default tensor with no dims flattens to {1}.
    EXPECT_EQ(t.dims(), Dims{24});
    EXPECT_EQ(t.size(), 24u);
    EXPECT_EQ(t[2], 3.0f);
    nn::Tensor none;
    none.flatten();
    EXPECT_EQ(none.dims(), Dims{1});
}

TEST(TensorTest, ResizeKeepsThePrefixAndZeroesNewElements) {
    nn::Tensor t(2);
    t[0] = 1;
    t[1] = 2;
    // Growing from 2 to 4 elements keeps {1, 2} and zeroes the two new ones.
    t.resize(2, 2);
    EXPECT_EQ(t.dims(), (Dims{2, 2}));
    EXPECT_EQ(valuesOf(t), (std::vector<float>{1, 2, 0, 0}));
    // Shrinking to 1 * 1 * 1 * 3 = 3 elements keeps the first three values, including the zero
    // added by the previous resize.
    t.resize(1, 1, 1, 3);
    EXPECT_EQ(t.dims(), (Dims{1, 1, 1, 3}));
    EXPECT_EQ(valuesOf(t), (std::vector<float>{1, 2, 0}));
}

// A shape whose element count overflows 64 bits (here 2^63 + 1 times 2,
// which wraps to 2) or passes the 64 MB bound is refused before anything is
// allocated, and the tensor keeps what it held.
TEST(TensorTest, ResizeRefusesOverflowingAndOversizedShapes) {
    const uint64_t huge = (uint64_t(1) << 63) + 1;
    const uint64_t bound = nn::Tensor::kMaxShapeElements;
    struct Case {
        std::vector<uint64_t> dims;
        uint64_t count; // the TooLarge count
    };
    // An overflowing product is reported as UINT64_MAX, while a product that fits but passes the
    // bound is reported exactly.
    for (const Case& c : {Case{{huge, 2}, UINT64_MAX}, Case{{2, 2, huge, 2}, UINT64_MAX},
                          Case{{bound + 1}, bound + 1}, Case{{1024, 550000}, 1024 * 550000ull}}) {
        nn::Tensor t = nntest::tensorOf({3}, {7, 8, 9});
        try {
            // Only the resize overload whose argument count matches the case's dims runs.
            if (c.dims.size() == 1) t.resize(c.dims[0]);
            if (c.dims.size() == 2) t.resize(c.dims[0], c.dims[1]);
            if (c.dims.size() == 4) t.resize(c.dims[0], c.dims[1], c.dims[2], c.dims[3]);
            ADD_FAILURE() << nn::formatDims(c.dims) << " was not refused";
        } catch (const nn::Tensor::TooLarge& e) {
            EXPECT_EQ(e.count, c.count) << nn::formatDims(c.dims);
        }
        EXPECT_EQ(t.dims(), Dims{3});
        EXPECT_EQ(valuesOf(t), (std::vector<float>{7, 8, 9}));
    }
    // A shape of exactly kMaxShapeElements elements is still accepted.
    nn::Tensor atBound;
    atBound.resize(bound / 4, 4);
    EXPECT_EQ(atBound.size(), bound);
}

TEST(TensorTest, SelectAndSelectRowCopyOneRow) {
    nn::Tensor t = makeTensor({3, 2}, {0, 1, 2, 3, 4, 5});
    nn::Tensor row;
    // selectRow keeps a leading dimension of 1, while select drops it and returns only the row's
    // own shape.
    t.selectRow(1, row);
    EXPECT_EQ(row.dims(), (Dims{1, 2}));
    EXPECT_EQ(valuesOf(row), (std::vector<float>{2, 3}));
    t.select(2, row);
    EXPECT_EQ(row.dims(), Dims{2});
    EXPECT_EQ(valuesOf(row), (std::vector<float>{4, 5}));
    nn::Tensor cube = makeTensor({2, 2, 2}, {0, 1, 2, 3, 4, 5, 6, 7});
    // On a 2x2x2 tensor, selecting index 1 copies the second 2x2 block, elements 4 to 7.
    cube.select(1, row);
    EXPECT_EQ(row.dims(), (Dims{2, 2}));
    EXPECT_EQ(valuesOf(row), (std::vector<float>{4, 5, 6, 7}));
}

TEST(TensorTest, MoveLeavesTheSourceEmpty) {
    nn::Tensor a = makeTensor({2, 2}, {1, 2, 3, 4});
    nn::Tensor b(std::move(a));
    // A moved-from tensor, whether move-constructed or move-assigned, has no dims and no elements.
    EXPECT_TRUE(a.dims().empty());
    EXPECT_EQ(a.size(), 0u);
    nn::Tensor c;
    c = std::move(b);
    EXPECT_TRUE(b.dims().empty());
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(valuesOf(c), (std::vector<float>{1, 2, 3, 4}));
}

TEST(TensorTest, DataIsSixteenByteAligned) {
    // The sizes include ones that are not multiples of four floats, and the copy is checked too,
    // so copying must align its own block as well.
    for (uint64_t n : {1u, 3u, 4u, 5u, 17u, 1000u}) {
        nn::Tensor t(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t.data()) % 16, 0u) << n;
        nn::Tensor copy = t;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.data()) % 16, 0u) << n;
    }
}

TEST(TensorTest, AlignedAllocatorRejectsOverflowingCounts) {
    nn::aligned_allocator<float> allocator;
    EXPECT_EQ(allocator.allocate(0), nullptr);
    try {
        // With a 64-bit size_t, 2^62 floats of 4 bytes each would need 2^64 bytes, so the byte
        // count cannot be formed and the allocator throws length_error; a count of 0 returns
        // nullptr without throwing.
        allocator.allocate(size_t(1) << 62);
        FAIL() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "aligned_allocator<T,A>::allocate() - Integer overflow.");
    }
}

TEST(TensorTest, ReshapingWithinCapacityKeepsTheBlock) {
    nn::Tensor t;
    t.resize(64, 16);
    const float* block = t.data();
    nn::Tensor source = makeTensor({100}, spread(100, 1));
    nn::Tensor other;
    other.resize(4, 4);
    // The counter starts after all setup, so only the reshapes, clear, copy-assign and selectRow
    // below are counted; t's block of 1024 floats covers every later size (10, 1024, 24, 100).
    testsupport::AllocCounter counter;
    t.resize(10);
    t.resize(32, 32);
    // clear must keep the capacity, since the following resize is also expected not to allocate.
    t.clear();
    t.resize(2, 3, 4);
    t = source; // copy into existing capacity
    source.selectRow(0, other);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(t.data(), block);
    EXPECT_EQ(valuesOf(t), valuesOf(source));
}

TEST(TensorTest, PrintsNestedBrackets) {
    std::ostringstream text;
    text << makeTensor({2, 2}, {1, 2, 3, 4});
    EXPECT_EQ(text.str(), "[[1, 2], [3, 4]]");
    EXPECT_EQ(nn::formatDims({10, 4}), "[10, 4]");
    EXPECT_EQ(nn::formatDims({}), "[]");
}

TEST(TensorTest, DotOfSmallMatrices) {
    nn::Dispatcher pool(1);
    const nn::Tensor a = makeTensor({2, 2}, {1, 2, 3, 4});
    const nn::Tensor b = makeTensor({3, 2}, {1, 0, 0, 1, 1, 1});
    nn::Tensor out;
    // Each output element is a row of a dotted with a row of b, so out is (rows of a) x (rows of
    // b): a row (3, 4) with b row (1, 1) gives 7.
    a.dot(b, out, pool);
    EXPECT_EQ(out.dims(), (Dims{2, 3}));
    EXPECT_EQ(valuesOf(out), (std::vector<float>{1, 2, 3, 3, 4, 7}));
}

// Independent statement of the kernel choice and the three summation orders.
int referenceKind(int length, int threads) {
    // q is the share of the length for each thread: 128 over 16 gives q = 8, so kind 2; 132 over
    // 16 gives q = 8 but 132 % 8 = 4, so kind 1; 130 over 16 gives kind 0; 3 over 8 gives q = 0,
    // so kind 0.
    const int q = length / threads;
    if (q != 0 && q % 8 == 0 && length % 8 == 0) return 2;
    if (q != 0 && q % 4 == 0 && length % 4 == 0) return 1;
    return 0;
}

float referenceSum(int kind, const float* a, const float* b, int n) {
    // Kind 0 is one running sum in index order.
    if (kind == 0) {
        float s = 0;
        for (int k = 0; k < n; ++k) s = s + a[k] * b[k];
        return s;
    }
    float lanes[8] = {};
    for (int k = 0; k < n; ++k) {
        // Kinds 1 and 2 give each of 4 or 8 lanes the products whose index falls in it modulo the
        // lane count, then add the lanes pairwise; for kind 1, lanes 4 to 7 stay zero and hi is
        // never used.
        const int lane = kind == 2 ? k % 8 : k % 4;
        lanes[lane] = lanes[lane] + a[k] * b[k];
    }
    const float lo = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    const float hi = (lanes[4] + lanes[5]) + (lanes[6] + lanes[7]);
    return kind == 2 ? lo + hi : lo;
}

struct ArithmeticCase {
    int length; // N for element-wise operations, K for dot
    unsigned threads;
};

class TensorArithmeticTest : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(TensorArithmeticTest, DotFollowsTheChosenKernelsOrder) {
    const ArithmeticCase c = GetParam();
    nn::Dispatcher pool(c.threads);
    // K varies with the case while the 5x7 output stays fixed, so the length alone picks the
    // kernel.
    const int rows = 5, columns = 7, k = c.length;
    const nn::Tensor a = makeTensor({uint64_t(rows), uint64_t(k)}, spread(size_t(rows * k), 2));
    const nn::Tensor b =
        makeTensor({uint64_t(columns), uint64_t(k)}, spread(size_t(columns * k), 3));
    nn::Tensor out;
    a.dot(b, out, pool);
    ASSERT_EQ(out.dims(), (Dims{uint64_t(rows), uint64_t(columns)}));
    // The reference uses the pool's reported thread count rather than the requested one, since
    // that count decides the kernel.
    const int kind = referenceKind(k, pool.threadsCount());
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col)
            ASSERT_TRUE(sameBits(out[size_t(r * columns + col)],
                                 referenceSum(kind, a.data() + r * k, b.data() + col * k, k)))
                << "row " << r << " column " << col;
}

TEST_P(TensorArithmeticTest, ElementwiseOperationsMatchThePlainLoop) {
    const ArithmeticCase c = GetParam();
    nn::Dispatcher pool(c.threads);
    const size_t n = size_t(c.length);
    const nn::Tensor x = makeTensor({uint64_t(n)}, spread(n, 4));
    const nn::Tensor y = makeTensor({uint64_t(n)}, spread(n, 5));
    const nn::Tensor z = makeTensor({uint64_t(n)}, spread(n, 6));
    nn::Tensor sum, product, affine;
    x.add(y, sum, pool);
    x.multiply(y, product, pool);
    x.multiplyAdd(y, z, affine, pool);
    ASSERT_EQ(sum.dims(), x.dims());
    ASSERT_EQ(affine.dims(), z.dims());
    for (size_t i = 0; i < n; ++i) {
        // The sum is compared against y + x and the product against x * y, so operand order must
        // not change the rounded result.
        ASSERT_TRUE(sameBits(sum[i], y[i] + x[i])) << i;
        ASSERT_TRUE(sameBits(product[i], x[i] * y[i])) << i;
        // The product is rounded to a float before z is added, so multiplyAdd must match a
        // separate multiply and then add.
        const float p = x[i] * y[i];
        ASSERT_TRUE(sameBits(affine[i], p + z[i])) << i;
    }
}

// With 16 threads, 128, 64 and 136 reach kind 2, 132 reaches kind 1, and 100 and 130 reach kind 0;
// with one thread, 1024, 1020 and 1001 reach kinds 2, 1 and 0; 512 over 3 and 3 over 8 fall to
// kind 0.
INSTANTIATE_TEST_SUITE_P(LengthsAndThreads, TensorArithmeticTest,
                         testing::Values(ArithmeticCase{100, 16}, ArithmeticCase{128, 16},
                                         ArithmeticCase{64, 16}, ArithmeticCase{136, 16},
                                         ArithmeticCase{132, 16}, ArithmeticCase{130, 16},
                                         ArithmeticCase{1024, 1}, ArithmeticCase{1020, 1},
                                         ArithmeticCase{1001, 1}, ArithmeticCase{512, 3},
                                         ArithmeticCase{3, 8}));

// A stream buffer that cannot seek, as a pipe: one byte per underflow.
class OneWayBuffer : public std::streambuf {
public:
    explicit OneWayBuffer(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    // Each call serves the next byte as a one-character get area and returns eof after the last;
    // seeking is left to std::streambuf's default, which fails.
    int_type underflow() override {
        if (next_ >= bytes_.size()) return traits_type::eof();
        current_ = bytes_[next_++];
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(current_);
    }

private:
    std::string bytes_;
    size_t next_ = 0;
    char current_ = 0;
};

// dimsCount is passed to Tensor::create apart from the bytes, so a record's bytes can be tested
// with a count that disagrees with them.
struct RecordCase {
    const char* name;
    uint32_t dimsCount;
    std::string bytes;
    Messages messages; // empty: the record loads
};

// Writes dimensions 2 and 3 followed by dataBytes zero bytes; 24 bytes are exactly the six floats
// the shape needs.
ModelBytes dims23(size_t dataBytes) {
    ModelBytes b;
    b.u32(2).u32(3);
    return b.raw(std::string(dataBytes, '\0'));
}

TEST(TensorRecordTest, ReadsOrReportsEachRecord) {
    // Each message list is the expected report in order: the reader's byte count against the count
    // it needed, then the record's own line; for 1u << 30 floats the need is 2^32 bytes while only
    // 4 are present.
    const RecordCase cases[] = {
        {"complete", 2, dims23(24).str(), {}},
        {"data cut short", 2, dims23(20).str(), {"Parse failed: 20 - 24", "Data parse failed"}},
        {"no dimension count", 0, dims23(24).str(), {"Invalid dims value: 0"}},
        {"dimension cut short",
         2,
         std::string("\2\0\0\0\3\0", 6),
         {"Parse failed: 2 - 4", "Stride parse failed"}},
        {"zero dimension", 3, ModelBytes().u32(2).u32(0).u32(3).str(), {"Invalid stride value: 0"}},
        {"count past the arithmetic's range",
         2,
         ModelBytes().u32(65536).u32(32768).str(),
         {"Tensor too large (dims: [65536, 32768])"}},
        {"huge count in a short stream",
         1,
         ModelBytes().u32(1u << 30).f32(1).str(),
         {"Parse failed: 4 - 4294967296", "Data parse failed"}},
    };
    // Both stream kinds must give the same messages, so reading may not rely on seeking or on the
    // stream's length.
    for (const RecordCase& c : cases)
        for (bool seekable : {true, false}) {
            std::istringstream seekableStream(c.bytes);
            OneWayBuffer oneWay(c.bytes);
            std::istream oneWayStream(&oneWay);
            std::istream& stream = seekable ? seekableStream : oneWayStream;
            std::unique_ptr<nn::Tensor> t;
            const Messages messages =
                reportsOf([&] { t = nn::Tensor::create(c.dimsCount, stream); });
            EXPECT_EQ(messages, c.messages) << c.name << (seekable ? "" : ", not seekable");
            // A tensor is returned exactly when nothing was reported.
            EXPECT_EQ(t == nullptr, !c.messages.empty()) << c.name;
            if (t) {
                EXPECT_EQ(t->size(), 6u);
            }
        }
}

TEST(TensorRecordTest, ShortDataIsReportedByTheReaderThenTheRecord) {
    const std::string bytes = dims23(20).str();
    for (bool seekable : {true, false}) {
        std::istringstream seekableStream(bytes);
        OneWayBuffer oneWay(bytes);
        std::istream oneWayStream(&oneWay);
        // stderr is captured so the two lines can be told apart: the parser reports first, then
        // the tensor code.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(nn::Tensor::create(2, seekable ? seekableStream : oneWayStream));
        std::istringstream lines(testing::internal::GetCapturedStderr());
        std::string reader, record;
        std::getline(lines, reader);
        std::getline(lines, record);
        // rfind with position 0 only matches at the start, so this checks that each line begins
        // with the prefix of the file that reported it.
        EXPECT_EQ(reader.rfind("[nn_parser.cpp::", 0), 0u) << reader;
        EXPECT_EQ(record.rfind("[nn_tensor.cpp::", 0), 0u) << record;
    }
}

TEST(TensorRecordTest, ValuesAreLittleEndianRowMajor) {
    // The record holds the dims followed by the values, and reading it back must give the same
    // shape and bit-exact floats.
    std::istringstream stream(ModelBytes().tensor({2, 2}, {1.5f, -2, 3, 1e-3f}).str());
    std::unique_ptr<nn::Tensor> t = nn::Tensor::create(2, stream);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->dims(), (Dims{2, 2}));
    EXPECT_EQ(valuesOf(*t), (std::vector<float>{1.5f, -2, 3, 1e-3f}));
}

} // namespace
