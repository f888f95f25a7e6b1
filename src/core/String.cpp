#include "core/String.h"

#include <cstdio>
#include <cstring>

String::String(const char* text) : bytes_(text ? text : "") {}

String::String(double value) : bytes_(formatReal(value).bytes_) {}

String::String(int value) : bytes_(formatInt(value).bytes_) {}

String String::fromBytes(const char* bytes, std::size_t count) { return String(std::string(bytes, count)); }

String& String::operator=(const char* text) {
    bytes_ = text ? text : "";
    return *this;
}

String& String::operator=(double value) { return *this = formatReal(value); }

String& String::operator=(int value) { return *this = formatInt(value); }

char String::charAt(std::uint32_t index) const {
    if (bytes_.empty()) return '\0';
    if (index >= length()) return bytes_.back();
    return bytes_[index];
}

bool String::contains(char c) const { return bytes_.find(c) != std::string::npos; }

void String::print() const { std::fwrite(bytes_.data(), 1, bytes_.size(), stdout); }

String String::operator+(const String& other) const { return *this + other.c_str(); }

String String::operator+(const char* text) const {
    // The result is built as a C text, so a NUL inside the left text ends it.
    std::string joined(c_str());
    if (joined.size() == bytes_.size()) joined += text ? text : "";
    return String(std::move(joined));
}

String String::substr(std::uint32_t start, std::uint32_t count) const {
    // Unsigned 32-bit arithmetic: an end past the text gives "", and so does
    // a count so large that the end wraps around.
    const std::uint32_t end = start + count;
    if (start >= length() || end > length() || end < start) return String();
    const char* from = bytes_.data() + start;
    return String(std::string(from, strnlen(from, count)));
}

String String::toUpper() const {
    std::string out(bytes_);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return String(std::move(out));
}

String String::toLower() const {
    std::string out(bytes_);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return String(std::move(out));
}

namespace {
std::uint32_t firstNonSpace(std::string_view bytes) {
    std::uint32_t first = 0;
    while (first < bytes.size() && bytes[first] == ' ') ++first;
    return first;
}

// Moves left from the last byte over spaces but never examines index 0.
std::uint32_t lastNonSpaceFromRight(std::string_view bytes) {
    std::uint32_t last = static_cast<std::uint32_t>(bytes.size()) - 1;
    while (last != 0 && bytes[last] == ' ') --last;
    return last;
}
}  // namespace

String String::trim() const {
    if (bytes_.empty()) return String();
    const std::uint32_t first = firstNonSpace(bytes_);
    const std::uint32_t last = lastNonSpaceFromRight(bytes_);
    if (first > last) return String();
    return substr(first, last - first + 1);
}

String String::trimLeft() const {
    const std::uint32_t first = firstNonSpace(bytes_);
    if (first == length()) return String();
    return substr(first, length() - first);
}

String String::trimRight() const {
    if (bytes_.empty()) return String();
    return substr(0, lastNonSpaceFromRight(bytes_) + 1);
}

void String::replace(std::uint32_t start, std::uint32_t count, const String& with) {
    if (start >= length()) return;
    std::uint32_t end = start + count;
    if (end > length() || end < start) end = length();
    bytes_ = bytes_.substr(0, start) + with.bytes_ + bytes_.substr(end);
}

int String::find(const String& needle) const {
    if (needle.empty() || needle.length() > length()) return -1;
    const auto at = bytes_.find(needle.bytes_);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int String::rfind(const String& needle) const {
    if (needle.empty() || needle.length() > length()) return -1;
    const auto at = bytes_.rfind(needle.bytes_);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

bool String::upperEquals(std::string_view word) const {
    if (word.size() != bytes_.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = bytes_[i];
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
    double result = 0;
    std::uint32_t weight = 1;
    for (std::size_t i = bytes_.size(); i-- > 0;) {
        const char c = bytes_[i];
        if (c >= '0' && c <= '9') {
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

int String::toInt() const {
    std::uint32_t result = 0;
    std::uint32_t weight = 1;
    for (std::size_t i = bytes_.size(); i-- > 0;) {
        const char c = bytes_[i];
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
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%g", value);
    std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    // The language writes exponents with at least three digits: 1e+006.
    const auto e = text.find('e');
    if (e != std::string::npos && e + 2 <= text.size()) {
        const std::size_t digitsAt = e + 2;
        const std::size_t digits = text.size() - digitsAt;
        if (digits < 3) text.insert(digitsAt, 3 - digits, '0');
    }
    return String(std::move(text));
}

String String::formatInt(int value) { return String(std::to_string(value)); }
