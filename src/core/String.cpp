/*
 * Moves bytes between a text's inline buffer and its heap block, and builds, searches, compares
 * and converts texts on top of that. data() has room for capacity_ bytes plus a closing NUL, and
 * code that writes through it sets length_ and the NUL itself. Joining and replacing work out the
 * final size first, grow an empty text once to that size and then fill it. Numbers are formatted
 * and read by unrelated rules, so one written and read back can differ.
 */
#include "core/String.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

// Doubling keeps repeated appends cheap: a full inline text of 23 bytes asked for 24 gets 46. The
// old block is freed after the new one is filled, so a failed allocation leaves the text
// untouched.
void String::grow(std::uint32_t capacity) {
    if (capacity <= capacity_) return;
    // From here up doubling could pass 32 bits, so the request is taken as it is; below, capacity_
    // is smaller still and twice its value fits.
    if (capacity >= UINT32_MAX / 2) {
        if (capacity == UINT32_MAX) throw std::bad_alloc();
    } else if (capacity < capacity_ * 2) {
        capacity = capacity_ * 2;
    }
    char* fresh = new char[static_cast<std::size_t>(capacity) + 1];
    std::memcpy(fresh, data(), static_cast<std::size_t>(length_) + 1);
    delete[] heap_;
    heap_ = fresh;
    capacity_ = capacity;
}

// Reuses a heap block that is large enough; otherwise the storage is dropped before the copy, so a
// failed allocation then leaves this text empty.
String& String::assignFrom(const String& other) {
    if (this == &other) return *this;
    if (heap_ && other.length_ <= capacity_) {
        std::memcpy(heap_, other.data(), other.length_ + 1);
        length_ = other.length_;
    } else {
        release();
        copyFrom(other);
    }
    return *this;
}

// A count beyond capacity_ gets a block of exactly that size plus the NUL, without the spare room
// grow gives, and the old bytes are not carried over. A shorter text keeps the block it has.
void String::assign(const char* from, std::uint32_t count) {
    if (count > capacity_) {
        if (count == UINT32_MAX) throw std::bad_alloc();
        char* fresh = new char[static_cast<std::size_t>(count) + 1];
        delete[] heap_;
        heap_ = fresh;
        capacity_ = count;
    }
    char* bytes = data();
    if (count) std::memmove(bytes, from, count);
    bytes[count] = '\0';
    length_ = count;
}

String::String(const char* text) {
    if (text) assign(text, static_cast<std::uint32_t>(std::strlen(text)));
}

String::String(double value) : String(formatReal(value)) {}

String::String(int value) : String(formatInt(value)) {}

String String::fromBytes(const char* bytes, std::size_t count) {
    String text;
    text.setBytes(bytes, count);
    return text;
}

void String::setBytes(const char* bytes, std::size_t count) {
    // The longest length accepted is UINT32_MAX - 1, so length_ + 1 still fits 32 bits.
    if (count >= UINT32_MAX) throw std::bad_alloc();
    assign(bytes, static_cast<std::uint32_t>(count));
}

void String::appendBytes(const char* bytes, std::size_t count) {
    if (count == 0) return;
    if (count >= UINT32_MAX - length_) throw std::bad_alloc();
    const auto total = static_cast<std::uint32_t>(length_ + count);
    if (total > capacity_) grow(total);
    // Fetched after grow, which may have moved the bytes to another block.
    char* text = data();
    std::memcpy(text + length_, bytes, count);
    length_ = total;
    text[length_] = '\0';
}

String& String::operator=(const char* text) {
    if (!text) text = "";
    const std::size_t count = std::strlen(text);
    if (count >= UINT32_MAX) throw std::bad_alloc();
    assign(text, static_cast<std::uint32_t>(count));
    return *this;
}

String& String::operator=(double value) { return *this = formatReal(value); }

String& String::operator=(int value) { return *this = formatInt(value); }

char String::charAt(std::uint32_t index) const {
    if (length_ == 0) return '\0';
    if (index >= length_) return data()[length_ - 1];
    return data()[index];
}

bool String::contains(char c) const { return length_ != 0 && std::memchr(data(), c, length_) != nullptr; }


String String::operator+(const String& other) const { return *this + other.c_str(); }

String String::operator+(const char* text) const {
    // The result is built as a C text, so a NUL inside the left text ends it.
    const std::size_t left = std::strlen(c_str());
    // With a NUL inside the left text the right one is dropped too: "ab", NUL, "c" joined with "d"
    // gives "ab".
    if (left != length_ || !text) return fromBytes(c_str(), left);
    const std::size_t right = std::strlen(text);
    if (left + right >= UINT32_MAX) throw std::bad_alloc();
    String joined;
    joined.grow(static_cast<std::uint32_t>(left + right));
    char* bytes = joined.data();
    std::memcpy(bytes, c_str(), left);
    std::memcpy(bytes + left, text, right);
    joined.length_ = static_cast<std::uint32_t>(left + right);
    bytes[joined.length_] = '\0';
    return joined;
}

String String::substr(std::uint32_t start, std::uint32_t count) const {
    // Unsigned 32-bit arithmetic: an end past the text gives "", and so does
    // a count so large that the end wraps around.
    const std::uint32_t end = start + count;
    if (start >= length() || end > length() || end < start) return String();
    const char* from = data() + start;
    // strnlen ends the piece at an inner NUL and looks at no more than count bytes.
    return fromBytes(from, strnlen(from, count));
}

String String::toUpper() const {
    String out(*this);
    char* bytes = out.data();
    for (std::uint32_t i = 0; i < out.length_; ++i)
        if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
    return out;
}

String String::toLower() const {
    String out(*this);
    char* bytes = out.data();
    for (std::uint32_t i = 0; i < out.length_; ++i)
        if (bytes[i] >= 'A' && bytes[i] <= 'Z') bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
    return out;
}

namespace {
std::uint32_t firstNonSpace(std::string_view bytes) {
    std::uint32_t first = 0;
    while (first < bytes.size() && bytes[first] == ' ') ++first;
    return first;
}

// Moves left from the last byte over spaces but never examines index 0.
std::uint32_t lastNonSpaceFromRight(std::string_view bytes) {
    // An empty view would wrap this to UINT32_MAX, so the callers rule out empty texts first.
    std::uint32_t last = static_cast<std::uint32_t>(bytes.size()) - 1;
    while (last != 0 && bytes[last] == ' ') --last;
    return last;
}
}  // namespace

String String::trim() const {
    if (empty()) return String();
    const std::uint32_t first = firstNonSpace(view());
    const std::uint32_t last = lastNonSpaceFromRight(view());
    // A text of spaces alone has first at its length and last at 0.
    if (first > last) return String();
    return substr(first, last - first + 1);
}

String String::trimLeft() const {
    const std::uint32_t first = firstNonSpace(view());
    if (first == length()) return String();
    return substr(first, length() - first);
}

String String::trimRight() const {
    if (empty()) return String();
    // As index 0 is not examined, a text of three spaces comes back as one space.
    return substr(0, lastNonSpaceFromRight(view()) + 1);
}

// The result is built in a separate text, so with may be this very text. Replacing 3 bytes from 1
// in "hello" by "XY" sets end to 4 and total to 5 - 3 + 2 = 4, giving "hXYo".
void String::replace(std::uint32_t start, std::uint32_t count, const String& with) {
    if (start >= length()) return;
    std::uint32_t end = start + count;
    if (end > length() || end < start) end = length();
    const std::uint64_t total = static_cast<std::uint64_t>(length_) - (end - start) + with.length_;
    if (total >= UINT32_MAX) throw std::bad_alloc();
    String joined;
    joined.grow(static_cast<std::uint32_t>(total));
    char* bytes = joined.data();
    std::memcpy(bytes, data(), start);
    if (with.length_) std::memcpy(bytes + start, with.data(), with.length_);
    std::memcpy(bytes + start + with.length_, data() + end, length_ - end);
    joined.length_ = static_cast<std::uint32_t>(total);
    bytes[joined.length_] = '\0';
    *this = std::move(joined);
}

int String::find(const String& needle) const {
    // string_view would find an empty needle at 0; here it counts as absent.
    if (needle.empty() || needle.length() > length()) return -1;
    const auto at = view().find(needle.view());
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int String::rfind(const String& needle) const {
    if (needle.empty() || needle.length() > length()) return -1;
    const auto at = view().rfind(needle.view());
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Folding applies to this text alone, so a lower-case letter in word matches nothing.
bool String::upperEquals(std::string_view word) const {
    if (word.size() != length_) return false;
    const char* bytes = data();
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = bytes[i];
        if (((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c) != word[i]) return false;
    }
    return true;
}

bool String::operator==(const char* text) const { return std::strcmp(c_str(), text ? text : "") == 0; }

int String::compare(const char* a, const char* b) {
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    const std::size_t n = la < lb ? la : lb;
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<signed char>(a[i]);
        const auto cb = static_cast<signed char>(b[i]);
        if (ca < cb) return -1;
        if (ca > cb) return 1;
    }
    if (la < lb) return -1;
    if (la > lb) return 1;
    return 0;
}

// Weights and products wrap modulo 2^32 like the 32-bit integers they model;
// the arithmetic is unsigned so that the wrapping is defined behaviour.
double String::toReal() const {
    // "-12.5" is read from the right: 5, then the point makes it 5 / 10 = 0.5 and resets the
    // weight, 2 and 1 bring it to 12.5, and the sign negates it.
    double result = 0;
    std::uint32_t weight = 1;
    const char* bytes = data();
    for (std::size_t i = length_; i-- > 0;) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9') {
            // The signed cast can turn a tenth digit negative: "3000000000" reads as -1294967296.
            const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(c - '0') * weight);
            result += product;
            weight *= 10u;
        } else if (c == '-') {
            result = -result;
        } else if (c == '.') {
            result = result / static_cast<double>(static_cast<std::int32_t>(weight));
            weight = 1;
        }
    }
    return result;
}

// The point is skipped and the weight runs on, so "12.5" reads as 125; "3-4" reads as 30 - 4 = 26.
int String::toInt() const {
    std::uint32_t result = 0;
    std::uint32_t weight = 1;
    const char* bytes = data();
    for (std::size_t i = length_; i-- > 0;) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9') {
            result += static_cast<std::uint32_t>(c - '0') * weight;
            weight *= 10u;
        } else if (c == '-') {
            result = 0u - result;
        }
    }
    return static_cast<std::int32_t>(result);
}

String String::formatReal(double value) {
    char buffer[72];
    // The limit of 64 leaves eight spare bytes in the buffer for the padding below.
    int n = std::snprintf(buffer, 64, "%g", value);
    if (n < 0) n = 0;
    // The language writes exponents with at least three digits: 1e+006.
    const char* e = static_cast<const char*>(std::memchr(buffer, 'e', static_cast<std::size_t>(n)));
    if (e && e + 2 <= buffer + n) {
        // Steps over the 'e' and its sign. For 1000000 the buffer holds "1e+06", so digits is 2,
        // pad is 1 and the shift makes "1e+006". toReal skips the letter and the sign and reads
        // that back as 1006.
        char* digitsAt = buffer + (e - buffer) + 2;
        const std::size_t digits = static_cast<std::size_t>(buffer + n - digitsAt);
        if (digits < 3) {
            const std::size_t pad = 3 - digits;
            std::memmove(digitsAt + pad, digitsAt, digits);
            std::memset(digitsAt, '0', pad);
            n += static_cast<int>(pad);
        }
    }
    return fromBytes(buffer, static_cast<std::size_t>(n));
}

String String::formatInt(int value) {
    String text;  // at most 11 bytes: written straight into the inline buffer
    // A new text has no heap block, so inline_ is its storage. to_chars writes neither a NUL nor a
    // length, so both are set by hand.
    const auto result = std::to_chars(text.inline_, text.inline_ + inlineCapacity, value);
    text.length_ = static_cast<std::uint32_t>(result.ptr - text.inline_);
    text.inline_[text.length_] = '\0';
    return text;
}
