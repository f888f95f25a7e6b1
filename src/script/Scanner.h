#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "script/Token.h"

// Cuts the bytes of one script file into tokens, one at a time. Never reports
// an error and never reads past the end of the text: bytes that start no
// token are skipped, and every literal or comment ends at the end at the latest.
//
// The scanner reads the text as one contiguous run of bytes, [cur_, limit_),
// with one function per kind of token walking it through byte tables; a NUL
// after limit_ stops every walk without a bounds test per byte. Only
// one primitive, more(), knows that a script file is read in chunks as
// scanning moves on (so a script of any length costs little memory): when a
// token function reaches limit_, more() makes further bytes available,
// keeping the current token's bytes together.
//
// A peeked token is kept, scanned, until it is taken, so no token is scanned
// twice; the position a peek leaves behind is the token's start, as if the
// scan had been undone.
class Scanner {
public:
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
    bool hasMoreInput() const { return std::uint64_t{position_} + 2 <= length_; }
    int line() const { return peeked_.valid ? peeked_.lineBefore : line_; }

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

    // A plain expression read ahead in one look: operands (variables,
    // number, colour and string literals without escapes, TRUE and FALSE)
    // joined by + - * /, up to the comma, closing parenthesis or semicolon
    // that ends it. Its texts point into the bytes at hand.
    struct Operand {
        TokenKind kind;
        const char* text;
        std::uint32_t length;
    };
    struct PlainExpression {
        static constexpr std::uint32_t maxOperands = 8;
        std::array<Operand, maxOperands> operands;
        std::array<TokenKind, maxOperands - 1> operators;
        std::uint32_t count = 0;
        TokenKind end = TokenKind::None;  // the comma, parenthesis or semicolon
        const char* lastOperandEnd = nullptr;
        const char* afterEnd = nullptr;
        int linesBeforeEnd = 0;  // line feeds up to the last operand
        int lines = 0;           // and up to the end token
        bool stoppedAtGroup = false;  // readPlain met a '(' where an operand goes
    };
    // The same with parenthesised groups (up to four deep): its tokens are
    // items in the order written (operands with their texts, operators,
    // the groups' parentheses), lastOperandEnd the end of the last of them.
    using Item = Operand;
    struct GroupedExpression {
        static constexpr std::uint32_t maxItems = 24;
        static constexpr int maxGroupDepth = 4;
        std::array<Item, maxItems> items;
        std::uint32_t count = 0;
        int groupDepth = 0;  // the deepest group's depth
        TokenKind end = TokenKind::None;
        const char* lastOperandEnd = nullptr;
        const char* afterEnd = nullptr;
        int linesBeforeEnd = 0;
        int lines = 0;
    };
    // Reads the plain expression that starts here, changing nothing; false
    // when what follows is anything else, or is not all at hand (a peeked
    // token, a comment, an escape, bytes still to be read, the end of the
    // text near). The caller then scans token by token, and gets exactly
    // what those tokens give.
    bool readPlain(PlainExpression& expression) const;
    // The same for an expression with groups, tried when readPlain stopped
    // at one.
    bool readGrouped(GroupedExpression& expression) const;
    // Takes the punctuation token of that byte ('=' or '(') when it is the
    // next token, as scanning it would; false, with nothing taken, when the
    // next token is another or is not at hand.
    bool takePunctuation(char byte) {
        // Mostly the byte comes at once or after one space (the bytes at
        // hand end with a NUL mark, so both may be looked at).
        if (!peeked_.valid && hasMoreInput()) {
            const char* p = cur_;
            if (*p == ' ') ++p;
            if (*p == byte) {
                keepFrom_ = p;
                settle(p + 1);
                return true;
            }
        }
        return takePunctuationAfterSeparators(byte);
    }
    // The start of a statement read ahead in one look: the semicolon that
    // ended the statement before, left peeked, and the word after it (a
    // keyword or a name), all at hand with input left after the semicolon.
    struct StatementHead {
        TokenKind kind = TokenKind::None;  // the word's: a keyword kind or Identifier
        const char* word = nullptr;
        std::uint32_t length = 0;
        const char* afterWord = nullptr;
        int lines = 0;  // line feeds between the semicolon and the word
    };
    // Reads the statement head that follows, changing nothing; false when
    // what follows is anything else or is not all at hand.
    bool readStatementHead(StatementHead& head) const;
    // Takes the semicolon and the word of a head read by readStatementHead,
    // as taking them a token at a time would.
    void takeStatementHead(const StatementHead& head) {
        peeked_.valid = false;
        line_ += head.lines;
        keepFrom_ = head.word;
        settle(head.afterWord);
    }
    // Moves past a plain expression read by readPlain, its end token taken.
    template <class Expression>
    void takePlain(const Expression& expression) {
        line_ += expression.lines;
        keepFrom_ = expression.afterEnd - 1;
        settle(expression.afterEnd);
    }
    // Moves past its operands, the end token left peeked as
    // scanUnlessPassEnds leaves it.
    template <class Expression>
    void takePlainLeavingEnd(const Expression& expression) {
        peeked_.valid = true;
        peeked_.kindOnly = true;
        peeked_.kind = expression.end;
        peeked_.lineBefore = line_ + expression.linesBeforeEnd;
        line_ += expression.lines;
        keepFrom_ = expression.afterEnd - 1;
        cur_ = expression.afterEnd;
        peeked_.end = offsetOf(expression.afterEnd);
        position_ = offsetOf(expression.lastOperandEnd);
    }

    // The keyword kind of a word (letters, digits, '_') in any letter case,
    // or Identifier. At least eight bytes may be read from the word's start.
    static TokenKind keywordKind(const String& word);
    static TokenKind keywordKind(const char* word, std::uint32_t length);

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
    // takePunctuation where separators, line feeds or comments may come first.
    bool takePunctuationAfterSeparators(char byte);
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
    const char* comment(const char* p);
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
    void cut(const char* end, std::uint32_t skip, Token& out) const {
        const char* from = keepFrom_ + skip;
        const auto length = static_cast<std::size_t>(end - from);
        if (length < String::shortReadWidth)
            out.text.setShortBytes(from, static_cast<std::uint32_t>(length));  // the read slack covers the width
        else
            cutLong(from, length, out);
    }
    [[gnu::noinline]] static void cutLong(const char* from, std::size_t length, Token& out);

    void traceDecimalEscape(char byte);
    static void printTrace(char byte);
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
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;

    // Decimal escapes met while scanning the current token.
    std::vector<char> traces_;
    // The peeked token, kept until it is taken; cur_ and line_ then stand
    // after it while position_ and line() still answer for its start. A
    // comma, parenthesis or semicolon left by scanUnlessPassEnds keeps only
    // its kind (it has no text and no traces).
    struct Peeked {
        bool valid = false;
        bool kindOnly = false;
        TokenKind kind = TokenKind::None;
        std::uint32_t end = 0;  // the offset after the token
        int lineBefore = 1;
        Token token;
        std::vector<char> traces;
    } peeked_;
};
