#pragma once

#include <array>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/String.h"
#include "script/Token.h"

// How tokens are spelt, written once for the two readers of a script: the
// scanner, which reads on when a token reaches the end of the bytes at hand,
// and the one-look reader (OneLook.h), which takes only what is at hand. The
// bytes both read end with a NUL mark, which stops every walk below.
namespace spelling {

constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
inline unsigned char byteValue(char c) { return static_cast<unsigned char>(c); }

// The token of a punctuation byte, None for any other byte.
constexpr TokenKind punctuationKind(char c) {
    switch (c) {
        case ',': return TokenKind::Comma;
        case ';': return TokenKind::Semicolon;
        case '(': return TokenKind::OpenParen;
        case ')': return TokenKind::CloseParen;
        case '+': return TokenKind::Plus;
        case '-': return TokenKind::Minus;
        case '*': return TokenKind::Star;
        case '/': return TokenKind::Slash;
        case '=': return TokenKind::Equals;
        default: return TokenKind::None;
    }
}
inline constexpr std::array<TokenKind, 256> punctuationKinds = [] {
    std::array<TokenKind, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = punctuationKind(static_cast<char>(c));
    return table;
}();

// The comma, closing parenthesis and semicolon end an evaluation pass.
constexpr bool endsPass(TokenKind kind) {
    return kind == TokenKind::Comma || kind == TokenKind::CloseParen || kind == TokenKind::Semicolon;
}
constexpr bool isOperator(TokenKind kind) {
    return kind == TokenKind::Plus || kind == TokenKind::Minus || kind == TokenKind::Star || kind == TokenKind::Slash;
}

// What a byte starts. Every byte of class Other separates tokens and is
// otherwise skipped; so is a NUL inside the text.
enum class ByteClass : std::uint8_t { Other, Letter, Digit, Quote, Hash, Punctuation, Brace, LineFeed, Nul };

inline constexpr std::array<ByteClass, 256> byteClasses = [] {
    std::array<ByteClass, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const char b = static_cast<char>(c);
        ByteClass k = ByteClass::Other;
        if (isLetter(b)) k = ByteClass::Letter;
        else if (isDigit(b)) k = ByteClass::Digit;
        else if (b == '"') k = ByteClass::Quote;
        else if (b == '#') k = ByteClass::Hash;
        else if (punctuationKind(b) != TokenKind::None) k = ByteClass::Punctuation;
        else if (b == '{') k = ByteClass::Brace;
        else if (b == '\n') k = ByteClass::LineFeed;
        else if (b == '\0') k = ByteClass::Nul;  // also the mark after the bytes at hand
        table[static_cast<std::size_t>(c)] = k;
    }
    return table;
}();
inline ByteClass classOf(char c) { return byteClasses[byteValue(c)]; }

using ByteSet = std::array<bool, 256>;
constexpr ByteSet byteSet(bool (*member)(char)) {
    ByteSet set{};
    for (int c = 0; c < 256; ++c) set[static_cast<std::size_t>(c)] = member(static_cast<char>(c));
    return set;
}
inline constexpr ByteSet wordBytes = byteSet([](char b) { return isLetter(b) || isDigit(b); });
inline constexpr ByteSet digitBytes = byteSet([](char b) { return isDigit(b); });
inline constexpr ByteSet numberBytes = byteSet([](char b) { return isDigit(b) || b == '.'; });
inline constexpr ByteSet hexBytes = byteSet([](char b) { return isHexDigit(b); });
// Bytes a string literal takes as they are.
inline constexpr ByteSet plainStringBytes =
    byteSet([](char b) { return b != '"' && b != '\\' && b != '\t' && b != '\r' && b != '\n' && b != '\0'; });
// Bytes a comment passes over without a second look.
inline constexpr ByteSet plainCommentBytes =
    byteSet([](char b) { return b != '{' && b != '}' && b != '\n' && b != '\0'; });

// Bytes that may be read after the bytes at hand: the NUL mark, and room
// for a short token to be copied at a fixed width from its first byte.
inline constexpr std::size_t readSlack = String::shortReadWidth;

// The first byte from p on that a string literal does not take as it is
// (the NUL mark is one). Sixteen bytes are looked at a time for a quote, a
// backslash or a byte up to '\r', which the read slack allows; the bytes
// from the first of those on are settled one by one.
inline const char* plainStringRun(const char* p) {
#ifdef __SSE2__
    static_assert(readSlack >= 16, "a look at sixteen bytes from the NUL mark stays in the buffer");
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8('\r');
    for (;;) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                           _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
        const int mask = _mm_movemask_epi8(stops);
        if (mask) {
            p += __builtin_ctz(static_cast<unsigned>(mask));
            break;
        }
        p += 16;
    }
#endif
    while (plainStringBytes[byteValue(*p)]) ++p;
    return p;
}

// The token classes that are runs of bytes, each given p just after the
// token's first byte and a walk: walk(p, set) is the first byte from p on
// that is not in the set (the scanner's walk reads on at the end of the
// bytes at hand). Each returns the position after the token.

// A word: a letter or '_', then letters, digits and '_'.
template <class Walk>
const char* wordEnd(const char* p, Walk&& walk) {
    return walk(p, wordBytes);
}
// A number: digits, and when a '.' follows them, digits and points; kind is
// set to IntegerLiteral or RealLiteral.
template <class Walk>
const char* numberEnd(const char* p, Walk&& walk, TokenKind& kind) {
    p = walk(p, digitBytes);
    kind = TokenKind::IntegerLiteral;
    if (*p == '.') {
        kind = TokenKind::RealLiteral;
        p = walk(p + 1, numberBytes);
    }
    return p;
}
// A colour: '#', then hexadecimal digits (none at all is allowed).
template <class Walk>
const char* hexEnd(const char* p, Walk&& walk) {
    return walk(p, hexBytes);
}

// Skips separators and line feeds (counted in lines) from p up to the next
// byte that may start a token; nullptr at a comment or at end, the NUL mark
// after the bytes at hand (a NUL before it separates like a space).
inline const char* skipSeparators(const char* p, const char* end, int& lines) {
    for (;;) {
        ByteClass k;
        while ((k = classOf(*p)) == ByteClass::Other) ++p;
        if (k == ByteClass::LineFeed) {
            ++lines;
            ++p;
        } else if (k == ByteClass::Nul) {
            if (p == end) return nullptr;
            ++p;
        } else {
            return k == ByteClass::Brace ? nullptr : p;
        }
    }
}

// A walk over the bytes at hand only (the NUL mark stops it).
inline const char* walkAtHand(const char* p, const ByteSet& set) {
    while (set[byteValue(*p)]) ++p;
    return p;
}

}  // namespace spelling
