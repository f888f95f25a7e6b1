#pragma once

#include <cstdint>
#include <memory>

// A growable byte array. Its capacity is always a whole multiple of the
// growth step and at least doubles when it grows, so gathering a text of any
// size costs linear time.
class ByteBuffer {
public:
    explicit ByteBuffer(std::uint32_t growthStep) : growthStep_(growthStep ? growthStep : 1) {}
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Makes room for at least extra more bytes.
    void reserve(std::uint32_t extra);
    void append(const char* bytes, std::uint32_t count);
    void append(const char* text);
    void push(char byte) {
        if (length_ == capacity_) reserve(1);
        data_[length_++] = byte;
    }
    // Releases the bytes; the growth step stays.
    void clear();
    // Forgets the bytes but keeps a modest allocation for reuse.
    void reset() {
        // A buffer that held one huge literal is not kept around for the rest of the run.
        if (capacity_ > 64 * growthStep_) clear();
        length_ = 0;
    }

    const char* bytes() const { return data_.get(); }
    std::uint32_t length() const { return length_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t growthStep() const { return growthStep_; }

private:
    std::unique_ptr<char[]> data_;
    std::uint32_t capacity_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t growthStep_;
};
