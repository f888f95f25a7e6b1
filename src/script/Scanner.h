#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "compiler/ByteBuffer.h"
#include "compiler/Limits.h"
#include "script/Token.h"

// Cuts the bytes of one script file into tokens, one at a time. Never reports
// an error and never reads past the end of the text: bytes that start no
// token are skipped, and every literal or comment ends at the end at the latest.
//
// The bytes come either from memory or, for script files, from the file in
// chunks read as scanning moves forward, so that a script of any length is
// read in little memory. A peeked token is kept until it is taken, so no
// token is scanned twice and scanning never has to go back.
class Scanner {
public:
    // A set of bytes, by byte value.
    using ByteSet = std::array<bool, 256>;

    Scanner() = default;
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Starts over on the given bytes (not owned): position 0, line 1.
    void init(const char* text, std::uint32_t length);
    // Starts over on a file of the given length, read from its current
    // offset as needed (the file is not owned).
    void initStream(std::FILE* file, std::uint32_t length);

    // True while at least two unread bytes remain: a file's last byte never
    // counts as remaining input.
    bool hasMoreInput() const { return position_ + 1 < length_; }
    int line() const { return line_; }

    // Consumes and returns the next token; EndOfInput at the end, every time.
    Token scanToken();
    // The same, into a token whose text storage is reused.
    void scanToken(Token& out);
    // The token scanToken would return, without consuming it. Decimal
    // escapes in it are traced on the console now and again when it is taken.
    Token peekToken();
    // The kind of the token peekToken would return.
    TokenKind peekKind();
    // Takes the next token into out unless it is a comma, a closing
    // parenthesis or a semicolon, which is left peeked instead: what
    // peekKind followed by scanToken would do, with one scan into out.
    // False when the token was left. Only for a scanner with input left.
    bool scanUnlessPassEnds(Token& out);

    // The keyword kind of a word in any letter case, or Identifier.
    static TokenKind keywordKind(const String& word);
    static TokenKind keywordKind(const char* word, std::uint32_t length);

private:
    bool atEnd(std::uint32_t at) const { return at >= length_; }
    char byteAt(std::uint32_t at) {
        const std::uint32_t offset = at - windowStart_;
        return offset < windowLength_ ? window_[offset] : refill(at);
    }
    char refill(std::uint32_t at);
    void scan(Token& token);
    // Makes sure the token at the current position is in peeked_.
    void peekAhead();
    void keepPeeked(std::uint32_t start, int line);
    void replayTraces(const std::vector<char>& traces) const;
    std::uint32_t scanString(std::uint32_t start);
    void cutRun(const ByteSet& inRun, String& out);
    // A literal without escapes, line breaks, tabs or NULs that ends inside
    // the window is cut straight from it; false when the literal needs the full scan.
    bool cutPlainString(String& out);
    std::uint32_t scanHexDigits(std::uint32_t start);
    std::uint32_t skipComment(std::uint32_t start);
    void traceDecimalEscape(char byte);
    static void printTrace(char byte);
    // The gathered text up to its first NUL.
    String gatheredText() const;

    std::uint32_t position_ = 0;
    std::uint32_t length_ = 0;
    int line_ = 1;
    ByteBuffer tokenText_{limits::tokenBufferStep};

    // The bytes from windowStart_ on that are at hand.
    const char* window_ = nullptr;
    std::uint32_t windowStart_ = 0;
    std::uint32_t windowLength_ = 0;
    std::FILE* file_ = nullptr;
    std::vector<char> chunk_;

    // Decimal escapes met while scanning the current token.
    std::vector<char> traces_;
    // The peeked token, kept until it is taken.
    struct Peeked {
        bool valid = false;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        int line = 1;
        Token token;
        std::vector<char> traces;
    } peeked_;
};
