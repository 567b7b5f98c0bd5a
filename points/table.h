#pragma once
// An array whose size is fixed when it is made and whose elements are written after. Unlike a
// vector, making it writes nothing: two threads can fill its two halves at once, each taking
// the first touch of its own pages, where resizing a vector would have one thread write the
// whole of it with zeros first. At a million points that first pass is a few milliseconds.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace vozedu::points {

// T: a plain struct of numbers, which the storage of operator new holds once it is written.
// Reading an element that was never written is an error, as for any uninitialised variable.
template <class T>
class Table {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Table() = default;
    explicit Table(size_t size)
        : data_(size ? static_cast<T*>(::operator new(size * sizeof(T))) : nullptr), size_(size) {}
    explicit Table(std::span<const T> from) : Table(from.size()) { std::copy(from.begin(), from.end(), data_); }
    Table(Table&& other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    Table& operator=(Table&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    // A copy holds the same elements; bytes that were never written are copied as bytes.
    Table(const Table& other) : Table(other.size_) {
        if (size_) std::memcpy(static_cast<void*>(data_), other.data_, size_ * sizeof(T));
    }
    Table& operator=(const Table& other) {
        if (this != &other) *this = Table(other);
        return *this;
    }
    ~Table() { ::operator delete(data_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    operator std::span<const T>() const { return {data_, size_}; }

    // Keeps the first size elements; the storage stays as it is.
    void Shorten(size_t size) { size_ = std::min(size_, size); }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace vozedu::points
