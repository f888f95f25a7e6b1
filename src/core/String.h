#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

// The byte string every text of the compiler is held in. Bytes are not
// interpreted; only the ASCII letters take part in case folding. Operations
// that work on the length see every byte, NULs included; construction from a
// C text, comparison with a C text, concatenation and substr stop at the first
// NUL, exactly as a NUL-terminated text would.
//
// Texts of up to 23 bytes live inside the object, longer ones on the heap;
// the object never points into itself, so moving one copies a few words.
class String {
public:
    String() = default;
    String(const String& other) { copyFrom(other); }
    String(String&& other) noexcept { takeFrom(other); }
    [[gnu::always_inline]] String& operator=(const String& other) {
        if (other.length_ < shortReadWidth) {
            // A short text fits every storage: one fixed-width copy, its NUL included.
            if (this != &other) std::memcpy(data(), other.data(), shortReadWidth);
            length_ = other.length_;
            return *this;
        }
        return assignFrom(other);
    }
    String& operator=(String&& other) noexcept {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    // Exchanges the bytes (and storage) of two texts.
    void swap(String& other) noexcept {
        std::swap(heap_, other.heap_);
        std::swap(length_, other.length_);
        std::swap(capacity_, other.capacity_);
        // The inline bytes as three words (a local array would cost a stack guard).
        for (std::size_t at = 0; at < sizeof inline_; at += 8) {
            std::uint64_t mine;
            std::uint64_t theirs;
            std::memcpy(&mine, inline_ + at, 8);
            std::memcpy(&theirs, other.inline_ + at, 8);
            std::memcpy(inline_ + at, &theirs, 8);
            std::memcpy(other.inline_ + at, &mine, 8);
        }
    }
    ~String() {
        if (heap_) delete[] heap_;
    }
    String(const char* text);  // NOLINT(google-explicit-constructor): texts convert freely
    explicit String(double value);
    explicit String(int value);
    // Takes the given bytes as they are, NULs included.
    static String fromBytes(const char* bytes, std::size_t count);
    // Replaces the text by the given bytes (not from inside this text), reusing its storage.
    void setBytes(const char* bytes, std::size_t count);
    // The same for a short text whose source may be read a whole inline
    // buffer's width (shortReadWidth bytes) from bytes: one fixed-size copy.
    static constexpr std::uint32_t shortReadWidth = 24;
    void setShortBytes(const char* bytes, std::uint32_t count) {
        // Every storage, inline or on the heap, holds at least this width.
        char* text = data();
        std::memcpy(text, bytes, shortReadWidth);
        text[count] = '\0';
        length_ = count;
    }

    // Replaces the text by count bytes from a source that may be read a
    // whole inline buffer's width: setShortBytes for a short text.
    void setPaddedBytes(const char* bytes, std::uint32_t count) {
        if (count < shortReadWidth)
            setShortBytes(bytes, count);
        else
            setBytes(bytes, count);
    }

    String& operator=(const char* text);
    String& operator=(double value);
    String& operator=(int value);

    // A NUL-terminated view of the bytes (bytes after an inner NUL are hidden).
    // At least shortReadWidth bytes may be read from it, whatever the length
    // (those after the NUL hold anything).
    const char* c_str() const { return data(); }
    std::uint32_t length() const { return length_; }
    // How many bytes the storage holds without growing.
    std::uint32_t capacity() const { return capacity_; }
    bool empty() const { return length_ == 0; }
    std::string_view view() const { return {data(), length_}; }

    // The character at index; the caller guarantees index < length.
    char& at(std::uint32_t index) { return data()[index]; }
    char at(std::uint32_t index) const { return data()[index]; }
    // The character at index, the last one past the end, NUL when empty.
    char charAt(std::uint32_t index) const;
    bool contains(char c) const;

    String operator+(const String& other) const;
    String operator+(const char* text) const;
    String substr(std::uint32_t start, std::uint32_t count) const;
    String toUpper() const;
    String toLower() const;
    String trim() const;
    String trimLeft() const;
    String trimRight() const;

    // Replaces count bytes from start (clamped to the end) by with; nothing
    // happens when start is not inside the text.
    void replace(std::uint32_t start, std::uint32_t count, const String& with);
    // Empties the text, keeping its storage.
    void clear() {
        length_ = 0;
        data()[0] = '\0';
    }
    // Appends count bytes (not from inside this text).
    void appendBytes(const char* bytes, std::size_t count);
    void append(char c) {
        if (length_ == capacity_) grow(length_ + 1);
        char* bytes = data();
        bytes[length_++] = c;
        bytes[length_] = '\0';
    }

    // Index of the first/last occurrence, -1 when absent or the needle is empty.
    int find(const String& needle) const;
    int rfind(const String& needle) const;

    bool operator==(const String& other) const {
        return length_ == other.length_ && std::memcmp(data(), other.data(), length_) == 0;
    }
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator<(const String& other) const { return compare(c_str(), other.c_str()) < 0; }
    bool operator<=(const String& other) const { return compare(c_str(), other.c_str()) <= 0; }
    bool operator>(const String& other) const { return compare(c_str(), other.c_str()) > 0; }
    bool operator>=(const String& other) const { return compare(c_str(), other.c_str()) >= 0; }
    // -1, 0 or 1; bytes compare as signed chars, so 128..255 sort before ASCII.
    static int compare(const char* a, const char* b);
    // Whether toUpper() of this text equals the given upper-case word,
    // without building the upper-case copy.
    bool upperEquals(std::string_view word) const;

    // Lenient right-to-left number reading: digits accumulate with a 32-bit
    // wrapping weight, '-' negates what was read so far, '.' turns it into a
    // fraction, every other byte is skipped.
    double toReal() const;
    // The same reading in integer arithmetic; '.' is skipped like any other byte.
    int toInt() const;

    // "%g" with the exponent written with at least three digits (1e+006).
    static String formatReal(double value);
    static String formatInt(int value);

private:
    static constexpr std::uint32_t inlineCapacity = 23;
    static_assert(shortReadWidth == inlineCapacity + 1);

    char* data() { return heap_ ? heap_ : inline_; }
    const char* data() const { return heap_ ? heap_ : inline_; }
    // Room for at least capacity bytes plus the closing NUL; keeps the bytes.
    void grow(std::uint32_t capacity);
    void copyFrom(const String& other) {
        if (!other.heap_) {
            std::memcpy(inline_, other.inline_, sizeof inline_);
            length_ = other.length_;
        } else {
            assign(other.heap_, other.length_);
        }
    }
    void takeFrom(String& other) {
        heap_ = other.heap_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        std::memcpy(inline_, other.inline_, sizeof inline_);
        other.heap_ = nullptr;
        other.length_ = 0;
        other.capacity_ = inlineCapacity;
        other.inline_[0] = '\0';
    }
    void release() {
        if (heap_) delete[] heap_;
        heap_ = nullptr;
        length_ = 0;
        capacity_ = inlineCapacity;
        inline_[0] = '\0';
    }
    // Replaces the bytes by count bytes at from (which must not lie inside this text).
    void assign(const char* from, std::uint32_t count);
    // Copy assignment where either text is on the heap.
    [[gnu::noinline]] String& assignFrom(const String& other);

    char* heap_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint32_t capacity_ = inlineCapacity;
    char inline_[inlineCapacity + 1] = {};
};
