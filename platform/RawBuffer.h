#pragma once

#include "platform/HugePages.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A growable array of plain values whose room is not filled in advance: a
// million songs take about 100 MB, which are written once as the list files
// are read. New room is advised onto huge pages before anything is copied
// into it, and grows at least twofold.
template <typename T>
class RawBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    RawBuffer() = default;
    RawBuffer(const RawBuffer &other) { *this = other; }
    RawBuffer &operator=(const RawBuffer &other)
    {
        if (this != &other) {
            size_ = 0;
            reserveMore(other.size_);
            if (other.size_ != 0)
                std::memcpy(data_, other.data_, other.size_ * sizeof(T));
            size_ = other.size_;
        }
        return *this;
    }
    RawBuffer(RawBuffer &&other) noexcept { swap(other); }
    RawBuffer &operator=(RawBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~RawBuffer() { std::free(data_); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T *data() { return data_; }
    const T *data() const { return data_; }
    const T &operator[](std::size_t i) const { return data_[i]; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    const T &back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }

    // Makes the room for `count` more elements present now (see populate()).
    void populateMore(std::size_t count)
    {
        reserveMore(count);
        populate(data_ + size_, count * sizeof(T));
    }

    // Room for `more` elements beyond the size.
    void reserveMore(std::size_t more)
    {
        const std::size_t needed = size_ + more;
        if (needed <= capacity_)
            return;
        std::size_t capacity = std::max({needed, 2 * capacity_, kFirstRoom / sizeof(T)});
        // Room from kHugePagesFrom up starts on a huge page's boundary and
        // fills whole huge pages, so that every page of it can be one.
        T *bigger;
        if (capacity * sizeof(T) >= kHugePagesFrom) {
            const std::size_t bytes = (capacity * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
            capacity = bytes / sizeof(T);
            bigger = static_cast<T *>(std::aligned_alloc(kHugePage, bytes));
        } else {
            bigger = static_cast<T *>(std::malloc(capacity * sizeof(T)));
        }
        if (!bigger)
            throw std::bad_alloc();
        adviseHugePages(bigger, capacity * sizeof(T));
        if (size_ != 0)
            std::memcpy(bigger, data_, size_ * sizeof(T));
        std::free(data_);
        data_ = bigger;
        capacity_ = capacity;
    }

    void push(T value)
    {
        if (size_ == capacity_)
            reserveMore(1);
        data_[size_++] = value;
    }

    void append(const T *values, std::size_t count)
    {
        reserveMore(count);
        if (count != 0)
            std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }

    // Grows to `size`, the new elements all `value`.
    void fillTo(std::size_t size, T value)
    {
        reserveMore(size > size_ ? size - size_ : 0);
        std::fill(data_ + size_, data_ + std::max(size, size_), value);
        size_ = std::max(size, size_);
    }

    // For writing straight into the room beyond the size: the first element
    // beyond it, and the size once written.
    T *tail() { return data_ + size_; }
    void setSize(std::size_t size) { size_ = size; }

private:
    void swap(RawBuffer &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    static constexpr std::size_t kFirstRoom = 4096; // bytes

    T *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
