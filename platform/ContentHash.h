#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The 64-bit hash that ties a file kept beside the archive to the bytes of a
// list file: eight bytes at a time, then the last few. It can be fed 64 bytes
// at a time from a pass that reads the bytes anyway (a list file's scan at
// the load), so that it costs that pass nearly nothing.
class ContentHash {
public:
    explicit ContentHash(std::size_t size)
        : h_(std::uint64_t(size) ^ 0x9e3779b97f4a7c15u)
    {
    }

    // The next 64 bytes, whole.
    void add64(const char *p)
    {
        for (int k = 0; k < 8; ++k)
            mix(word(p + 8 * k));
    }
    // The bytes after the last 64 given, to the end; then the value.
    std::uint64_t finish(const char *p, std::size_t size)
    {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8)
            mix(word(p + i));
        if (i < size) {
            std::uint64_t tail = 0;
            std::memcpy(&tail, p + i, size - i);
            mix(tail);
        }
        return h_;
    }

    static std::uint64_t of(const char *data, std::size_t size) { return ContentHash(size).finish(data, size); }

private:
    static std::uint64_t word(const char *p)
    {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    void mix(std::uint64_t word)
    {
        h_ = (h_ ^ word) * 0x100000001b3u;
        h_ ^= h_ >> 31;
    }

    std::uint64_t h_;
};
