/*
 * Turns UTF-8 text into Windows-1252, one byte for each character. The conversion steps through
 * the text by characterLength, which accepts only well-formed sequences, so the decoder can read
 * its bytes unchecked. Pure ASCII is the same in both encodings and skips the conversion.
 */
#include "pdf/WinAnsi.h"

#include <array>
#include <string>

namespace {

// Code points of the Windows-1252 bytes 0x80 to 0x9F (0 where the byte is unassigned).
constexpr std::array<std::uint16_t, 32> highControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the well-formed sequence of length n starting at s.
std::uint32_t codePoint(const unsigned char* s, std::uint32_t n) {
    // 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9.
    if (n == 2) return (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu);
    if (n == 3) return (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
    return (s[0] & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
}

char winAnsiByte(std::uint32_t cp) {
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
    // The index gives the byte: U+2019 is at index 18, so it becomes 0x92.
    for (std::size_t i = 0; i < highControls.size(); ++i)
        if (highControls[i] != 0 && highControls[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

// Gives 1 for a malformed or cut-off sequence as well as for ASCII, and 0 only when nothing is
// available, so a caller with bytes left always moves forward.
std::uint32_t characterLength(const char* bytes, std::uint32_t available) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    if (available == 0) return 0;
    const unsigned char c = s[0];
    // Second-byte ranges exclude overlong forms, surrogates and code points past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) return available >= 2 && continuation(s[1]) ? 2 : 1;
    if (c >= 0xE0 && c <= 0xEF) {
        if (available < 3 || !continuation(s[2])) return 1;
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        // 0xED 0xA0 0x80 would decode to the surrogate U+D800, so it counts as single bytes.
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;
        return s[1] >= low && s[1] <= high ? 3 : 1;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (available < 4 || !continuation(s[2]) || !continuation(s[3])) return 1;
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        return s[1] >= low && s[1] <= high ? 4 : 1;
    }
    return 1;
}

namespace {
bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
}  // namespace

// The result refers to either text or storage, so both must outlive its use; storage is left
// unchanged when text is ASCII.
const String& inWinAnsi(const String& text, String& storage) {
    if (isAscii(text.view())) return text;
    storage = utf8ToWinAnsi(text);
    return storage;
}

String utf8ToWinAnsi(const String& text) {
    const std::string_view in = text.view();
    if (isAscii(in)) return text;
    std::string out;
    out.reserve(in.size());
    for (std::uint32_t at = 0; at < in.size();) {
        const std::uint32_t n = characterLength(in.data() + at, static_cast<std::uint32_t>(in.size()) - at);
        // Besides ASCII this takes malformed bytes, which are kept as they are: a lone 0xE9 stays
        // 0xE9, not '?'.
        if (n == 1) {
            out.push_back(in[at]);
        } else {
            out.push_back(winAnsiByte(codePoint(reinterpret_cast<const unsigned char*>(in.data()) + at, n)));
        }
        at += n;
    }
    return String::fromBytes(out.data(), out.size());
}
