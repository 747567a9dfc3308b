/*
 * Holds a tensor's shape and float data and implements sizing, slicing, elementwise and matrix
 * arithmetic, loading from a model stream, and printing. Sizing goes through setDims, which checks
 * the element product against kMaxShapeElements and throws TooLarge before any data is resized.
 * The stream reader instead reports and returns null, checking against kMaxElements. The
 * arithmetic methods first copy one operand into out, then split [0, n) or the rows across the
 * Dispatcher's pool, running the kernel type that withKernel passes in from three variants.
 */
#include "nn/nn_tensor.h"

#include "nn/nn_dispatcher.h"
#include "nn/nn_kernels.h"
#include "nn/nn_parser.h"

#include <algorithm>
#include <cassert>
#include <istream>
#include <ostream>

namespace nn {

Tensor::Tensor(uint64_t i) {
    resize(i);
}

// The source is cleared explicitly so that it ends with no dims and no data; the standard leaves a
// moved-from vector valid but unspecified, and callers test dims().empty().
Tensor::Tensor(Tensor&& other) noexcept
    : dims_(std::move(other.dims_)), data_(std::move(other.data_)) {
    other.dims_.clear();
    other.data_.clear();
}

Tensor& Tensor::operator=(Tensor&& other) noexcept {
    if (this != &other) {
        dims_ = std::move(other.dims_);
        data_ = std::move(other.data_);
        other.dims_.clear();
        other.data_.clear();
    }
    return *this;
}

namespace {
// Every rank the engine uses fits, so a tensor's dims list allocates once.
constexpr size_t kDimsReserve = 4;
} // namespace

// Multiplies the dims into count. It returns false as soon as a step overflows 64 bits, and count
// is then left untouched. An empty list gives 1.
bool Tensor::product(const uint64_t* dims, size_t n, uint64_t& count) {
    uint64_t p = 1;
    for (size_t i = 0; i < n; ++i)
        if (__builtin_mul_overflow(p, dims[i], &p)) return false;
    count = p;
    return true;
}

// count keeps UINT64_MAX when the product overflows, so TooLarge carries that value, which
// Model::run reports as over 2^64. A TooLarge throw leaves the tensor as it was.
void Tensor::setDims(std::initializer_list<uint64_t> dims) {
    uint64_t count = UINT64_MAX;
    if (!product(dims.begin(), dims.size(), count) || count > kMaxShapeElements)
        throw TooLarge(count);
    if (dims_.capacity() < kDimsReserve) dims_.reserve(kDimsReserve);
    dims_.assign(dims);
    data_.resize(size_t(count));
}

void Tensor::resize(uint64_t i) {
    setDims({i});
}
void Tensor::resize(uint64_t i, uint64_t j) {
    setDims({i, j});
}
void Tensor::resize(uint64_t i, uint64_t j, uint64_t k) {
    setDims({i, j, k});
}
void Tensor::resize(uint64_t i, uint64_t j, uint64_t k, uint64_t l) {
    setDims({i, j, k, l});
}

void Tensor::fill(float value) {
    std::fill(data_.begin(), data_.end(), value);
}

// Only the shape changes and the data is untouched; for example, dims {2, 3, 4} become {24}.
void Tensor::flatten() {
    uint64_t count = 1;
    for (uint64_t d : dims_) count *= d;
    dims_.assign({count});
}

// Drops every 1 among all dims but the last, which stays even when it is 1: {1, 3, 1, 5} becomes
// {3, 5}, and {4, 1} stays {4, 1}.
void Tensor::eraseDummyDims() {
    if (dims_.size() < 2) return;
    const uint64_t last = dims_.back();
    dims_.pop_back();
    dims_.erase(std::remove(dims_.begin(), dims_.end(), uint64_t(1)), dims_.end());
    dims_.push_back(last);
}

void Tensor::clear() {
    dims_.clear();
    data_.clear();
}

void Tensor::swap(Tensor& other) noexcept {
    dims_.swap(other.dims_);
    data_.swap(other.data_);
}

// Copies sub-tensor i along the first dim into out, together with the remaining dims. For dims {4,
// 3, 2} and i = 2, row is 6 and the copy is elements 12 to 17, with shape {3, 2}. A rank-1 source
// gives empty dims and one element.
void Tensor::select(uint64_t i, Tensor& out) const {
    assert(!dims_.empty() && i < dims_[0]);
    if (out.dims_.capacity() < kDimsReserve) out.dims_.reserve(kDimsReserve);
    out.dims_.assign(dims_.begin() + 1, dims_.end());
    uint64_t row = 1;
    for (uint64_t d : out.dims_) row *= d;
    const float* first = data_.data() + i * row;
    out.data_.assign(first, first + row);
}

// Works like select but keeps the rank: in the example above the row comes out as {1, 3, 2}.
void Tensor::selectRow(uint64_t i, Tensor& out) const {
    select(i, out);
    out.dims_.insert(out.dims_.begin(), uint64_t(1));
}

namespace {

// Runs Kernel::run(operand, out) over the parts of [0, n).
template <typename Kernel>
void elementwiseImpl(const float* operand, float* out, int n, Dispatcher& pool) {
    // For each part [start, end) that the pool hands out, both pointers are offset by start, so
    // the kernel sees only its own span.
    pool.run(n, [operand, out](int start, int end) {
        Kernel::run(operand + start, out + start, end - start);
    });
}

template <typename Kernel> void addImpl(const float* other, float* out, int n, Dispatcher& pool) {
    elementwiseImpl<Kernel>(other, out, n, pool);
}

template <typename Kernel>
void multiplyImpl(const float* other, float* out, int n, Dispatcher& pool) {
    elementwiseImpl<Kernel>(other, out, n, pool);
}

template <typename Kernel>
void multiplyAddImpl(const float* a, const float* scale, float* out, int n, Dispatcher& pool) {
    pool.run(n, [a, scale, out](int start, int end) {
        Kernel::run(a + start, scale + start, out + start, end - start);
    });
}

// Rows of a (rows, k) by columns of b (columns, k) into out (rows, columns).
template <typename Kernel>
void dotImpl(const float* a, const float* b, float* out, int rows, int columns, int k,
             Dispatcher& pool) {
    pool.run(rows, [a, b, out, columns, k](int start, int end) {
        for (int r = start; r < end; ++r) {
            const float* row = a + size_t(r) * size_t(k);
            float* dst = out + size_t(r) * size_t(columns);
            for (int c = 0; c < columns; ++c)
                dst[c] = Kernel::sum(row, b + size_t(c) * size_t(k), k);
        }
    });
}

} // namespace

// out is first filled with a copy of this tensor, and other is then combined into it in place. So
// out may be this tensor but must not be other, whose values the copy would overwrite. Only the
// first size() elements of other are read.
void Tensor::add(const Tensor& other, Tensor& out, Dispatcher& pool) const {
    const int n = int(size());
    assert(&out != &other && other.size() >= size());
    out = *this;
    withKernel<ScalarAdd, VectorAdd, Vector2Add>(n, pool.threadsCount(), [&](auto kernel) {
        addImpl<decltype(kernel)>(other.data(), out.data(), n, pool);
    });
}

void Tensor::multiply(const Tensor& other, Tensor& out, Dispatcher& pool) const {
    const int n = int(size());
    assert(&out != &other && other.size() >= size());
    out = *this;
    withKernel<ScalarMultiply, VectorMultiply, Vector2Multiply>(
        n, pool.threadsCount(),
        [&](auto kernel) { multiplyImpl<decltype(kernel)>(other.data(), out.data(), n, pool); });
}

// out starts as a copy of offset, and the kernel then reads this tensor and scale together with
// out. out may not alias either of those, because the copy of offset would overwrite them before
// they are read.
void Tensor::multiplyAdd(const Tensor& scale, const Tensor& offset, Tensor& out,
                         Dispatcher& pool) const {
    const int n = int(size());
    assert(&out != this && &out != &scale && scale.size() >= size() && offset.size() >= size());
    out = offset;
    withKernel<ScalarMultiplyAdd, VectorMultiplyAdd, Vector2MultiplyAdd>(
        n, pool.threadsCount(), [&](auto kernel) {
            multiplyAddImpl<decltype(kernel)>(data(), scale.data(), out.data(), n, pool);
        });
}

// Both operands are row-major (rows, k), and out[r][c] is the kernel's sum over k of row r of this
// tensor against row c of other. For example, (2, 3) by (4, 3) gives (2, 4). The resize may throw
// TooLarge.
void Tensor::dot(const Tensor& other, Tensor& out, Dispatcher& pool) const {
    assert(dims_.size() == 2 && other.dims_.size() == 2 && dims_[1] == other.dims_[1]);
    assert(&out != this && &out != &other);
    out.resize(dims_[0], other.dims_[0]);
    const int k = int(dims_[1]);
    const int columns = int(out.dims_[1]);
    // When there are zero columns, rows is set to 0 rather than dividing by zero.
    const int rows = columns ? int(out.size()) / columns : 0;
    // Here the kernel choice depends on k, the length of each sum, not on the element count.
    withKernel<ScalarMultiplyAdd, VectorMultiplyAdd, Vector2MultiplyAdd>(
        k, pool.threadsCount(), [&](auto kernel) {
            dotImpl<decltype(kernel)>(data(), other.data(), out.data(), rows, columns, k, pool);
        });
}

// Reads dimsCount uint32 dims, then their product of floats. It returns null after a report on a
// short read, a zero dim, or a product above kMaxElements. Every dim is still read and checked for
// zero once the product is known to be too large, so the stream is consumed up to the data.
std::unique_ptr<Tensor> Tensor::create(uint32_t dimsCount, std::istream& stream) {
    if (dimsCount == 0) {
        NN_ERROR("Invalid dims value: " << dimsCount);
        return nullptr;
    }
    Dims dims(dimsCount);
    uint64_t count = 1;
    bool tooLarge = false;
    for (uint32_t d = 0; d < dimsCount; ++d) {
        uint32_t value = 0;
        if (!Parser::read(stream, value)) {
            NN_ERROR("Stride parse failed");
            return nullptr;
        }
        if (value == 0) {
            NN_ERROR("Invalid stride value: " << value);
            return nullptr;
        }
        dims[d] = value;
        // Saturates instead of overflowing: the count only has to be compared.
        if (!tooLarge && count * value > kMaxElements) tooLarge = true;
        if (!tooLarge) count *= value;
    }
    if (tooLarge) {
        NN_ERROR("Tensor too large (dims: " << formatDims(dims) << ")");
        return nullptr;
    }
    // The reader sizes the block only as far as the stream can fill it, so
    // a corrupt size does not allocate gigabytes.
    auto tensor = std::make_unique<Tensor>();
    tensor->dims_ = std::move(dims);
    if (!Parser::readArray(stream, tensor->data_, size_t(count))) {
        NN_ERROR("Data parse failed");
        return nullptr;
    }
    return tensor;
}

std::string formatDims(const Tensor::Dims& dims) {
    std::string text = "[";
    for (size_t i = 0; i < dims.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(dims[i]);
    }
    text += ']';
    return text;
}

namespace {
// Prints one bracketed level. next is a flat index shared across the recursion and advanced at
// each innermost element, so dims {2, 3} print as [[a, b, c], [d, e, f]] in data order.
void printLevel(std::ostream& stream, const Tensor& t, size_t level, size_t& next) {
    stream << '[';
    const uint64_t count = t.dims()[level];
    for (uint64_t i = 0; i < count; ++i) {
        if (i) stream << ", ";
        if (level + 1 == t.dims().size())
            stream << t[next++];
        else
            printLevel(stream, t, level + 1, next);
    }
    stream << ']';
}
} // namespace

std::ostream& operator<<(std::ostream& stream, const Tensor& tensor) {
    // Empty dims print the single element that select leaves for a rank-1 source, or nothing when
    // there is no data.
    if (tensor.dims().empty()) {
        if (tensor.size()) stream << tensor[0];
        return stream;
    }
    size_t next = 0;
    printLevel(stream, tensor, 0, next);
    return stream;
}

} // namespace nn
