#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

#include "script/Token.h"

class Console;

// Where the bytes of a script read in chunks come from. read() gives up to
// wanted bytes, as many as it can; 0 ends the text where the scanner stands
// (the source itself tells why, if that is not the end it announced).
class ChunkSource {
public:
    virtual std::size_t read(char* into, std::size_t wanted) = 0;

protected:
    ~ChunkSource() = default;
};

// Cuts the bytes of one script file into tokens, one at a time. Never reports
// an error and never reads past the end of the text: bytes that start no
// token are skipped, and every literal or comment ends at the end at the latest.
//
// The scanner reads the text as one contiguous run of bytes, [cur_, limit_),
// with one function per kind of token walking it (TokenSpelling.h); a NUL
// after limit_ stops every walk without a bounds test per byte. Only one
// primitive, more(), knows that a script file is read in chunks as scanning
// moves on (so a script of any length costs little memory): when a token
// function reaches limit_, more() makes further bytes available, keeping the
// current token's bytes together.
//
// A peeked token is kept, scanned, until it is taken, so no token is scanned
// twice; the position a peek leaves behind is the token's start, as if the
// scan had been undone.
class Scanner {
public:
    Scanner() = default;
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Starts over on a copy of the given bytes: position 0, line 1. Decimal
    // escapes are traced on the console (not at all when it is null).
    void init(const char* text, std::uint32_t length, Console* console);
    // Starts over on a text of the given length, read from the source in
    // chunks as needed (the source is not owned).
    void initStream(ChunkSource& source, std::uint32_t length, Console* console);

    // True while at least two unread bytes remain: a file's last byte never
    // counts as remaining input.
    bool hasMoreInput() const { return std::uint64_t{position_} + 2 <= length_; }
    int line() const { return peeked_.valid ? peeked_.lineBefore : line_; }

    // Consumes the next token into out, whose text storage is reused;
    // EndOfInput at the end, every time.
    void scanToken(Token& out);
    // The kind of the token scanToken would give next, without consuming
    // it; EndOfInput when no input is left. Decimal escapes in the token are
    // traced now, and again when it is peeked again or taken.
    TokenKind peekKind();

    // The bytes at hand, for a reader that takes several tokens in one look
    // (OneLook.h). [next, end) may be read, and a NUL mark stands at end. A
    // token read there must end before tokenLimit: one reaching further may
    // go on in bytes not yet read, or leaves fewer than two bytes of the
    // text after it, where the next token must be scanned. While a token is
    // peeked nothing is at hand (it is taken first), unless it is
    // punctuation found right at the position: then the bytes start with it.
    struct BytesAtHand {
        const char* next;
        const char* end;
        const char* tokenLimit;
    };
    BytesAtHand bytesAtHand() const;
    // Moves past bytes a one-look reader took: up to to (at most end),
    // holding the given number of line feeds, a peeked token among them;
    // scanning goes on from there.
    void advance(const char* to, int lines) {
        peeked_.valid = false;
        line_ += lines;
        keepFrom_ = to;
        settle(to);
    }

private:
    std::uint32_t offsetOf(const char* p) const { return base_ + static_cast<std::uint32_t>(p - window_); }

    // The one primitive that reads: makes at least one byte after p
    // available (p must be limit_), keeping the bytes from keepFrom_ on, and
    // returns where p's byte now is (keepFrom_ moves with the bytes);
    // nullptr at the end of the text.
    const char* more(const char* p);

    // Scans the next token into out, tracing its decimal escapes.
    void scan(Token& out);
    // The same from p, the first byte not yet looked at.
    [[gnu::noinline]] void scanFrom(const char* p, Token& out);
    // Leaves the bytes before p behind.
    void settle(const char* p) {
        cur_ = p;
        position_ = offsetOf(p);
    }
    // The token classes: each takes the position after the token's first
    // byte and returns the position after the token.
    const char* word(const char* p, Token& out);
    const char* number(const char* p, Token& out);
    const char* hexDigits(const char* p, Token& out);
    const char* string(const char* p, Token& out);
    // A comment whose end is the end of the text is kept, by its start, for
    // the EndOfInput token that follows.
    const char* comment(const char* p, std::uint32_t start, int startLine);
    // The byte at p, reading on when p is at the window's end (p moves with
    // the bytes); -1 at the end of the text.
    int byteAt(const char*& p) {
        if (p == limit_) {
            const char* q = more(p);
            if (!q) return -1;
            p = q;
        }
        return static_cast<unsigned char>(*p);
    }
    // Walks p over the bytes of a set, reading on at the end of the bytes at hand.
    const char* walk(const char* p, const std::array<bool, 256>& set);
    // Cuts the token's text from keepFrom_ (plus skip bytes) up to end into out.
    void cut(const char* end, std::uint32_t skip, Token& out) const;

    void traceDecimalEscape(char byte);
    void replayTraces(const std::vector<char>& traces) const;

    // The bytes at hand: window_[0] is the text's byte base_, cur_ the next
    // one to read, limit_ the end of what is at hand (never past the text).
    const char* window_ = nullptr;
    const char* cur_ = nullptr;
    const char* limit_ = nullptr;
    // The offset in the text of the next byte to be read: cur_'s, or the
    // start of a peeked token that is not taken yet.
    std::uint32_t position_ = 0;
    std::uint32_t base_ = 0;
    std::uint32_t length_ = 0;
    int line_ = 1;
    // Where the token being scanned starts: more() keeps it.
    const char* keepFrom_ = nullptr;
    ChunkSource* source_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    Console* console_ = nullptr;

    struct {
        bool valid = false;
        std::uint32_t start = 0;
        int line = 1;
    } unclosedComment_;
    // Decimal escapes met while scanning the current token.
    std::vector<char> traces_;
    // The peeked token, kept until it is taken; cur_ and line_ then stand
    // after it while position_ and line() still answer for its start. A
    // punctuation token keeps only its kind.
    struct Peeked {
        bool valid = false;
        bool punctuation = false;
        TokenKind kind = TokenKind::None;
        std::uint32_t end = 0;  // the offset after the token
        int lineBefore = 1;
        Token token;
        std::vector<char> traces;
    } peeked_;
};
