// A 64-bit digest (FNV-1a) of what a frame draws, so the frame loop can tell a frame that would look
// the same as the last one drawn and skip drawing it. Equal digests are taken to mean equal pixels:
// feed it everything a pass draws from (positions, colours, texture coordinates, which textures,
// clip rectangles), not what it merely computes on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine::render {

class FrameDigest {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) m_value = (m_value ^ p[i]) * 1099511628211ull;
    }
    // Plain values only (numbers, pointers, structs of them without padding).
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 14695981039346656037ull;
};

}  // namespace engine::render
