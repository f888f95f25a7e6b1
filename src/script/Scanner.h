#pragma once

#include <cstdint>

#include "compiler/ByteBuffer.h"
#include "compiler/Limits.h"
#include "script/Token.h"

// Cuts the bytes of one script file into tokens, one at a time. Never reports
// an error and never reads past the end of the text: bytes that start no
// token are skipped, and every literal or comment ends at the end at the latest.
class Scanner {
public:
    // Starts over on the given bytes (not owned): position 0, line 1.
    void init(const char* text, std::uint32_t length);

    // True while at least two unread bytes remain: a file's last byte never
    // counts as remaining input.
    bool hasMoreInput() const { return position_ + 1 < length_; }
    int line() const { return line_; }

    // Consumes and returns the next token; EndOfInput at the end, every time.
    Token scanToken();
    // The token scanToken would return, without consuming it.
    Token peekToken();

    // The keyword kind of a word in any letter case, or Identifier.
    static TokenKind keywordKind(const String& word);
    static TokenKind keywordKind(const char* word, std::uint32_t length);

private:
    bool atEnd(std::uint32_t at) const { return at >= length_; }
    std::uint32_t scanString(std::uint32_t start);
    std::uint32_t scanNumber(std::uint32_t start);
    std::uint32_t scanWord(std::uint32_t start);
    std::uint32_t scanHexDigits(std::uint32_t start);
    std::uint32_t skipComment(std::uint32_t start);
    // The gathered text up to its first NUL.
    String gatheredText() const;

    std::uint32_t position_ = 0;
    const char* text_ = nullptr;
    std::uint32_t length_ = 0;
    ByteBuffer tokenText_{limits::tokenBufferStep};
    int line_ = 1;
    Token current_;
};
