/*
 * Grows the buffer by copying its bytes into a larger allocation, so pointers taken from bytes()
 * end with the old one.
 */
#include "compiler/ByteBuffer.h"

#include <cstring>

void ByteBuffer::reserve(std::uint32_t extra) {
    if (capacity_ - length_ >= extra) return;
    const std::uint64_t needed = static_cast<std::uint64_t>(length_) + extra;
    std::uint64_t grown = static_cast<std::uint64_t>(capacity_) * 2;
    // Doubling keeps a multiple of the step; a larger need is rounded up to one: 250 bytes in an
    // empty buffer with step 100 give 300.
    if (grown < needed) grown = (needed + growthStep_ - 1) / growthStep_ * growthStep_;
    if (grown > UINT32_MAX) grown = UINT32_MAX / growthStep_ * growthStep_;
    auto fresh = std::make_unique<char[]>(grown);
    if (length_) std::memcpy(fresh.get(), data_.get(), length_);
    data_ = std::move(fresh);
    capacity_ = static_cast<std::uint32_t>(grown);
}

void ByteBuffer::append(const char* bytes, std::uint32_t count) {
    if (capacity_ - length_ < count) reserve(count);
    if (count) std::memcpy(data_.get() + length_, bytes, count);
    length_ += count;
}

void ByteBuffer::append(const char* text) { append(text, static_cast<std::uint32_t>(std::strlen(text))); }

void ByteBuffer::clear() {
    data_.reset();
    capacity_ = 0;
    length_ = 0;
}
