#include "script/Scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/WordBytes.h"

namespace {

// Bytes read from a file at a time: the window stays small (its memory is
// part of every run's footprint), and a read costs little next to the
// tokens it holds.
constexpr std::uint32_t chunkSize = 1u << 14;
// Bytes kept after the bytes at hand: the NUL mark, and room for a short
// token to be copied at a fixed width from its first byte.
constexpr std::size_t readSlack = String::shortReadWidth;

constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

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

constexpr std::array<TokenKind, 256> punctuationKinds = [] {
    std::array<TokenKind, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = punctuationKind(static_cast<char>(c));
    return table;
}();

// What a byte starts, looked up once per byte between tokens.
enum class ByteClass : std::uint8_t { Other, Letter, Digit, Quote, Hash, Punctuation, Brace, LineFeed, Nul };

constexpr std::array<ByteClass, 256> byteClasses = [] {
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

using ByteSet = std::array<bool, 256>;
constexpr ByteSet byteSet(bool (*member)(char)) {
    ByteSet set{};
    for (int c = 0; c < 256; ++c) set[static_cast<std::size_t>(c)] = member(static_cast<char>(c));
    return set;
}
constexpr ByteSet wordBytes = byteSet([](char b) { return isLetter(b) || isDigit(b); });
constexpr ByteSet digitBytes = byteSet([](char b) { return isDigit(b); });
constexpr ByteSet numberBytes = byteSet([](char b) { return isDigit(b) || b == '.'; });
constexpr ByteSet hexBytes = byteSet([](char b) { return isHexDigit(b); });
// Bytes a string literal takes as they are.
constexpr ByteSet plainStringBytes =
    byteSet([](char b) { return b != '"' && b != '\\' && b != '\t' && b != '\r' && b != '\n' && b != '\0'; });
// Bytes a comment passes over without a second look.
constexpr ByteSet plainCommentBytes = byteSet([](char b) { return b != '{' && b != '}' && b != '\n' && b != '\0'; });

unsigned char byteValue(char c) { return static_cast<unsigned char>(c); }

// The first byte from p on that a string literal does not take as it is
// (the NUL mark after the bytes at hand is one). Sixteen bytes are looked at
// a time for a quote, a backslash or a byte up to '\r', which the read
// slack after the bytes at hand allows; the bytes from the first of those
// on are settled one by one.
const char* plainStringRun(const char* p) {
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

void endLine() {
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Keywords are found through a perfect hash of a word's first eight bytes
// (letters folded, as wordbytes::foldBits folds them) and its length, so
// that a word that is no keyword mostly costs one look into a table, and a
// keyword one or two comparisons of eight bytes.
constexpr std::size_t shortestKeyword = 3;
constexpr std::size_t longestKeyword = 14;

// A keyword's bytes folded as a word's are, eight at a time: its first
// eight bytes (fewer for a short one) and its last eight.
constexpr std::uint64_t foldedBytes(std::string_view text, std::size_t from, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i)
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[from + i]) | 0x20u) << (8 * i);
    return word;
}
struct FoldedKeyword {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint64_t length;
};
constexpr std::array<FoldedKeyword, keywordSpellings.size()> foldedKeywords = [] {
    std::array<FoldedKeyword, keywordSpellings.size()> table{};
    for (std::size_t i = 0; i < keywordSpellings.size(); ++i) {
        const std::string_view k = keywordSpellings[i];
        table[i].head = foldedBytes(k, 0, std::min<std::size_t>(k.size(), 8));
        table[i].tail = k.size() > 8 ? foldedBytes(k, k.size() - 8, 8) : 0;
        table[i].length = k.size();
    }
    return table;
}();

// The slot of a word's folded first bytes and length among 128: the top
// seven bits of their product with a multiplier that gives every keyword a
// slot of its own (found while compiling).
constexpr unsigned keywordSlotBits = 7;
constexpr std::size_t keywordSlot(std::uint64_t head, std::uint64_t length, std::uint64_t multiplier) {
    return static_cast<std::size_t>(((head ^ length) * multiplier) >> (64 - keywordSlotBits));
}
struct KeywordHash {
    std::uint64_t multiplier;
    std::array<std::int8_t, std::size_t{1} << keywordSlotBits> slots;
};
constexpr KeywordHash keywordHash = [] {
    for (std::uint64_t k = 0; k < 100000; ++k) {
        const std::uint64_t multiplier = (0x9E3779B97F4A7C15ull + k * 0x6A09E667F3BCC909ull) | 1u;
        KeywordHash hash{multiplier, {}};
        for (auto& slot : hash.slots) slot = -1;
        bool distinct = true;
        for (std::size_t i = 0; i < foldedKeywords.size() && distinct; ++i) {
            std::int8_t& slot = hash.slots[keywordSlot(foldedKeywords[i].head, foldedKeywords[i].length, multiplier)];
            distinct = slot < 0;
            slot = static_cast<std::int8_t>(i);
        }
        if (distinct) return hash;
    }
    throw "no multiplier gives every keyword a slot of its own";  // stops the compilation
}();
using wordbytes::foldBits;
using wordbytes::load64;

}  // namespace

void Scanner::init(const char* text, std::uint32_t length) {
    file_ = nullptr;
    length_ = text ? length : 0;
    // The bytes are kept with a NUL after them, which stops every scanning
    // loop, and room for a short token's fixed-width copy.
    buffer_ = std::make_unique_for_overwrite<char[]>(length_ + readSlack);
    bufferSize_ = length_ + readSlack;
    if (length_) std::memcpy(buffer_.get(), text, length_);
    std::memset(buffer_.get() + length_, 0, readSlack);
    window_ = buffer_.get();
    cur_ = window_;
    keepFrom_ = window_;
    limit_ = window_ + length_;
    position_ = 0;
    base_ = 0;
    line_ = 1;
    traces_.clear();
    peeked_.valid = false;
}

void Scanner::initStream(std::FILE* file, std::uint32_t length) {
    init(nullptr, 0);
    file_ = file;
    length_ = length;
}

const char* Scanner::more(const char* p) {
    const std::uint32_t end = base_ + static_cast<std::uint32_t>(limit_ - window_);
    if (!file_ || end >= length_) return nullptr;
    // The bytes from keepFrom_ on move to the buffer's start, and the next
    // chunk is read after them.
    const auto keep = static_cast<std::size_t>(limit_ - keepFrom_);
    const std::uint32_t keepOffset = end - static_cast<std::uint32_t>(keep);
    const auto pOffset = static_cast<std::size_t>(p - keepFrom_);
    // The window grows when the bytes kept leave room for less than half a
    // chunk (a long token), so that a token cut by the window's end mostly
    // moves to the start of the same buffer.
    if (bufferSize_ < keep + chunkSize / 2 + readSlack) {
        // Only what is read is written: the bytes are not set beforehand.
        const std::size_t size = std::max(keep + chunkSize + readSlack, bufferSize_ * 2);
        auto larger = std::make_unique_for_overwrite<char[]>(size);
        if (keep) std::memcpy(larger.get(), keepFrom_, keep);
        buffer_ = std::move(larger);
        bufferSize_ = size;
    } else if (keep) {
        std::memmove(buffer_.get(), keepFrom_, keep);
    }
    const std::size_t room = bufferSize_ - keep - readSlack;
    const std::size_t wanted = std::min<std::size_t>(room, length_ - end);
    const std::size_t got = std::fread(buffer_.get() + keep, 1, wanted, file_);
    // The NUL mark after the bytes at hand, and the slack after it set too.
    std::memset(buffer_.get() + keep + got, 0, readSlack);
    window_ = buffer_.get();
    base_ = keepOffset;
    keepFrom_ = window_;
    limit_ = window_ + keep + got;
    if (got == 0) {
        length_ = end;  // the file ended before its size said: it ends here
        return nullptr;
    }
    return window_ + pOffset;
}

TokenKind Scanner::keywordKind(const String& word) { return keywordKind(word.c_str(), word.length()); }

TokenKind Scanner::keywordKind(const char* word, std::uint32_t length) {
    if (length < shortestKeyword || length > longestKeyword) return TokenKind::Identifier;
    // A word's storage may be read eight bytes from its start.
    const std::uint64_t head = (load64(word) | foldBits) & wordbytes::firstBytes(length < 8 ? length : 8);
    const int index = keywordHash.slots[keywordSlot(head, length, keywordHash.multiplier)];
    if (index < 0) return TokenKind::Identifier;
    const FoldedKeyword& keyword = foldedKeywords[static_cast<std::size_t>(index)];
    if (keyword.head != head || keyword.length != length) return TokenKind::Identifier;
    if (length > 8 && (load64(word + length - 8) | foldBits) != keyword.tail) return TokenKind::Identifier;
    return static_cast<TokenKind>(firstKeywordKind + index);
}

void Scanner::printTrace(char byte) {
    endLine();
    endLine();
    std::fputs(String(static_cast<int>(static_cast<signed char>(byte))).c_str(), stdout);
    endLine();
}

// Every decimal escape is traced on the console as it is scanned.
void Scanner::traceDecimalEscape(char byte) {
    printTrace(byte);
    traces_.push_back(byte);
}

void Scanner::replayTraces(const std::vector<char>& traces) const {
    for (const char byte : traces) printTrace(byte);
}

// Most tokens are punctuation: those are cut here, without the frame the
// other classes need.
inline void Scanner::scan(Token& out) {
    const char* p = cur_;
    ByteClass k;
    while ((k = byteClasses[byteValue(*p)]) == ByteClass::Other) ++p;
    if (k == ByteClass::Punctuation) {
        out.kind = punctuationKinds[byteValue(*p)];
        out.text.clear();
        settle(p + 1);
        return;
    }
    scanFrom(p, out);
}

Token Scanner::scanToken() {
    Token token;
    scanToken(token);
    return token;
}

void Scanner::scanToken(Token& out) {
    if (peeked_.valid) {
        peeked_.valid = false;
        position_ = peeked_.end;
        out.kind = peeked_.kind;
        if (peeked_.kindOnly) {
            out.text.clear();
            return;
        }
        // Taking a peeked token is scanning it a second time, traces included.
        if (!peeked_.traces.empty()) replayTraces(peeked_.traces);
        out.text.swap(peeked_.token.text);  // each keeps a buffer
        return;
    }
    traces_.clear();
    scan(out);
}

Token Scanner::peekToken() {
    if (!hasMoreInput()) return Token{TokenKind::EndOfInput, "0"};
    const TokenKind kind = peekKind();
    return peeked_.kindOnly ? Token{kind, String()} : peeked_.token;
}

TokenKind Scanner::peekKind() {
    if (!hasMoreInput()) return TokenKind::EndOfInput;
    if (peeked_.valid) {
        if (!peeked_.kindOnly) replayTraces(peeked_.traces);  // peeked once more
        return peeked_.kind;
    }
    const std::uint32_t start = position_;
    const int lineBefore = line_;
    traces_.clear();
    scan(peeked_.token);
    peeked_.valid = true;
    peeked_.kindOnly = false;
    peeked_.kind = peeked_.token.kind;
    peeked_.end = position_;
    position_ = start;
    peeked_.lineBefore = lineBefore;
    peeked_.traces.swap(traces_);
    return peeked_.kind;
}

bool Scanner::scanUnlessPassEnds(Token& out) {
    const auto endsPass = [](TokenKind kind) {
        return kind == TokenKind::Comma || kind == TokenKind::CloseParen || kind == TokenKind::Semicolon;
    };
    if (peeked_.valid) {
        if (!peeked_.kindOnly) replayTraces(peeked_.traces);  // peeked once more
        if (endsPass(peeked_.kind)) return false;
        scanToken(out);  // and taken
        return true;
    }
    const std::uint32_t start = position_;
    const int lineBefore = line_;
    if (const TokenKind kind = punctuationKinds[byteValue(*cur_)]; endsPass(kind)) {
        // Mostly the token comes at once (a command's ';' after its ')'):
        // it is left as the scan below would leave it, without a scan.
        peeked_.valid = true;
        peeked_.kindOnly = true;
        peeked_.kind = kind;
        ++cur_;
        peeked_.end = start + 1;
        peeked_.lineBefore = lineBefore;
        return false;
    }
    traces_.clear();
    scan(out);
    if (endsPass(out.kind)) {
        // Kept as a peek would have kept it (these tokens carry no text).
        peeked_.valid = true;
        peeked_.kindOnly = true;
        peeked_.kind = out.kind;
        peeked_.end = position_;
        position_ = start;
        peeked_.lineBefore = lineBefore;
        return false;
    }
    // Peeking and then taking it would have traced its escapes twice.
    if (!traces_.empty()) replayTraces(traces_);
    return true;
}

void Scanner::scanFrom(const char* p, Token& out) {
    for (;;) {
        // Separators are skipped; the bytes behind need not be kept. The
        // NUL after the bytes at hand stops the loop like a NUL in the text.
        ByteClass k;
        while ((k = byteClasses[byteValue(*p)]) == ByteClass::Other) ++p;
        if (k == ByteClass::Punctuation) {
            out.kind = punctuationKinds[byteValue(*p++)];
            out.text.clear();
            break;
        }
        if (k == ByteClass::LineFeed) {
            ++line_;
            ++p;
            continue;
        }
        keepFrom_ = p;
        if (k == ByteClass::Nul) {
            if (p < limit_) {
                ++p;
                continue;
            }
            if (const char* q = more(p)) {
                p = q;
                continue;
            }
            out.kind = TokenKind::EndOfInput;
            out.text.clear();
            break;
        }
        if (k == ByteClass::Letter) {
            p = word(p + 1, out);
        } else if (k == ByteClass::Digit) {
            p = number(p + 1, out);
        } else if (k == ByteClass::Quote) {
            p = string(p + 1, out);
        } else if (k == ByteClass::Hash) {
            p = hexDigits(p + 1, out);
        } else {  // a brace
            p = comment(p + 1);
            continue;
        }
        break;
    }
    settle(p);
}

namespace {
// Skips separators and line feeds (counted) up to the next byte that may
// start a token; nullptr at the end of the bytes at hand or at a comment.
const char* skipPlain(const char* p, const char* limit, int& lines) {
    for (;;) {
        ByteClass k;
        while ((k = byteClasses[byteValue(*p)]) == ByteClass::Other) ++p;
        if (k == ByteClass::LineFeed) {
            ++lines;
            ++p;
        } else if (k == ByteClass::Nul) {
            if (p == limit) return nullptr;
            ++p;  // a NUL byte in the text separates like a space
        } else {
            return k == ByteClass::Brace ? nullptr : p;
        }
    }
}

// Scans the operand of a plain expression that starts at p into operand
// (its kind, and its text in the bytes at hand); the position after it, or
// nullptr when no such operand starts at p.
[[gnu::always_inline]] inline const char* plainOperand(const char* p, Scanner::Operand& operand) {
    const char* start = p;
    switch (byteClasses[byteValue(*p)]) {
        case ByteClass::Letter:
            while (wordBytes[byteValue(*++p)]) {
            }
            operand.kind = Scanner::keywordKind(start, static_cast<std::uint32_t>(p - start));
            if (operand.kind != TokenKind::Identifier && operand.kind != TokenKind::True &&
                operand.kind != TokenKind::False)
                return nullptr;
            break;
        case ByteClass::Digit:
            while (digitBytes[byteValue(*++p)]) {
            }
            operand.kind = TokenKind::IntegerLiteral;
            if (*p == '.') {
                operand.kind = TokenKind::RealLiteral;
                while (numberBytes[byteValue(*++p)]) {
                }
            }
            break;
        case ByteClass::Hash:
            while (hexBytes[byteValue(*++p)]) {
            }
            operand.kind = TokenKind::ColorLiteral;
            ++start;  // the text is without the '#'
            break;
        case ByteClass::Quote:
            p = plainStringRun(++start);
            if (*p != '"') return nullptr;  // an escape, a line break, or bytes still to be read
            operand.kind = TokenKind::StringLiteral;
            operand.text = start;
            operand.length = static_cast<std::uint32_t>(p - start);
            return p + 1;
        default: return nullptr;
    }
    operand.text = start;
    operand.length = static_cast<std::uint32_t>(p - start);
    return p;
}

bool isOperator(TokenKind kind) {
    return kind == TokenKind::Plus || kind == TokenKind::Minus || kind == TokenKind::Star || kind == TokenKind::Slash;
}
}  // namespace

bool Scanner::takePunctuationAfterSeparators(char byte) {
    if (peeked_.valid || !hasMoreInput()) return false;
    int lines = 0;
    const char* p = skipPlain(cur_, limit_, lines);
    if (!p || *p != byte) return false;
    line_ += lines;
    keepFrom_ = p;
    settle(p + 1);
    return true;
}

bool Scanner::readStatementHead(StatementHead& head) const {
    // The semicolon is taken from its peek; the word is scanned from after
    // it, where input must be left as well.
    if (!peeked_.valid || !peeked_.kindOnly || peeked_.kind != TokenKind::Semicolon || !hasMoreInput() ||
        std::uint64_t{peeked_.end} + 2 > length_)
        return false;
    int lines = 0;
    const char* p = skipPlain(cur_, limit_, lines);
    if (!p || byteClasses[byteValue(*p)] != ByteClass::Letter) return false;
    const char* start = p;
    while (wordBytes[byteValue(*++p)]) {
    }
    // A word that runs up to the end of the bytes at hand may go on.
    if (p == limit_) return false;
    head.length = static_cast<std::uint32_t>(p - start);
    head.kind = keywordKind(start, head.length);
    head.word = start;
    head.afterWord = p;
    head.lines = lines;
    return true;
}

bool Scanner::readPlain(PlainExpression& e) const {
    if (peeked_.valid || !hasMoreInput()) return false;
    const char* p = cur_;
    int lines = 0;
    e.count = 0;
    e.stoppedAtGroup = false;
    for (;;) {
        p = skipPlain(p, limit_, lines);
        if (!p) return false;
        Operand& operand = e.operands[e.count];
        if (byteClasses[byteValue(*p)] == ByteClass::Punctuation) {
            e.stoppedAtGroup = *p == '(';
            return false;
        }
        p = plainOperand(p, operand);
        // A token that runs up to the end of the bytes at hand may go on.
        if (!p || p == limit_) return false;
        ++e.count;
        e.lastOperandEnd = p;
        e.linesBeforeEnd = lines;
        p = skipPlain(p, limit_, lines);
        if (!p || byteClasses[byteValue(*p)] != ByteClass::Punctuation) return false;
        const TokenKind kind = punctuationKinds[byteValue(*p)];
        if (kind == TokenKind::Comma || kind == TokenKind::CloseParen || kind == TokenKind::Semicolon) {
            // The end token is scanned from just after the last operand,
            // where the text must not be down to its last byte.
            if (length_ - offsetOf(e.lastOperandEnd) < 2) return false;
            e.end = kind;
            e.afterEnd = p + 1;
            e.lines = lines;
            return true;
        }
        if (!isOperator(kind) || e.count == PlainExpression::maxOperands) return false;
        e.operators[e.count - 1] = kind;
        ++p;
    }
}

bool Scanner::readGrouped(GroupedExpression& e) const {
    if (peeked_.valid || !hasMoreInput()) return false;
    const char* p = cur_;
    int lines = 0;
    int depth = 0;
    e.count = 0;
    e.groupDepth = 0;
    for (;;) {
        // An operand, or a group's opening parenthesis, comes next.
        p = skipPlain(p, limit_, lines);
        if (!p || e.count == GroupedExpression::maxItems) return false;
        Item& item = e.items[e.count++];
        if (*p == '(') {
            if (depth == GroupedExpression::maxGroupDepth) return false;
            item.kind = TokenKind::OpenParen;
            if (++depth > e.groupDepth) e.groupDepth = depth;
            ++p;
            continue;
        }
        p = plainOperand(p, item);
        if (!p || p == limit_) return false;
        // Then the parentheses that close groups, and an operator or the end.
        for (;;) {
            e.lastOperandEnd = p;
            e.linesBeforeEnd = lines;
            p = skipPlain(p, limit_, lines);
            if (!p || byteClasses[byteValue(*p)] != ByteClass::Punctuation) return false;
            const TokenKind kind = punctuationKinds[byteValue(*p)];
            if (kind == TokenKind::CloseParen && depth > 0) {
                if (e.count == GroupedExpression::maxItems) return false;
                e.items[e.count++].kind = TokenKind::CloseParen;
                --depth;
                ++p;
                continue;
            }
            if (kind == TokenKind::Comma || kind == TokenKind::CloseParen || kind == TokenKind::Semicolon) {
                // Every group closes before the end, and the end token is
                // not the text's last byte (see readPlain).
                if (depth > 0 || length_ - offsetOf(e.lastOperandEnd) < 2) return false;
                e.end = kind;
                e.afterEnd = p + 1;
                e.lines = lines;
                return true;
            }
            if (!isOperator(kind) || e.count == GroupedExpression::maxItems) return false;
            e.items[e.count++].kind = kind;
            ++p;
            break;
        }
    }
}

const char* Scanner::walk(const char* p, const std::array<bool, 256>& set) {
    for (;;) {
        while (set[byteValue(*p)]) ++p;  // the NUL mark stops it
        if (p < limit_) return p;
        const char* q = more(p);
        if (!q) return p;
        p = q;
    }
}

void Scanner::cutLong(const char* from, std::size_t length, Token& out) { out.text.setBytes(from, length); }

const char* Scanner::word(const char* p, Token& out) {
    p = walk(p, wordBytes);
    cut(p, 0, out);
    out.kind = keywordKind(keepFrom_, static_cast<std::uint32_t>(p - keepFrom_));
    return p;
}

const char* Scanner::number(const char* p, Token& out) {
    p = walk(p, digitBytes);
    out.kind = TokenKind::IntegerLiteral;
    if (*p == '.') {
        out.kind = TokenKind::RealLiteral;
        p = walk(p + 1, numberBytes);
    }
    cut(p, 0, out);
    return p;
}

const char* Scanner::hexDigits(const char* p, Token& out) {
    p = walk(p, hexBytes);
    cut(p, 1, out);  // without the '#'
    out.kind = TokenKind::ColorLiteral;
    return p;
}

// A literal's text is gathered in out.text: runs of plain bytes at once,
// escapes one by one. The text ends at its first NUL (a NUL byte or a
// decimal escape of 0); the literal itself goes on to its closing quote.
const char* Scanner::string(const char* p, Token& out) {
    out.kind = TokenKind::StringLiteral;
    out.text.clear();
    bool cut = false;
    const auto gather = [&](const char* bytes, std::size_t count) {
        if (!cut) out.text.appendBytes(bytes, count);
    };
    const auto add = [&](char c) {
        if (c == '\0') cut = true;
        if (!cut) out.text.append(c);
    };
    for (;;) {
        const char* run = p;
        p = plainStringRun(p);  // the NUL mark stops it
        if (p > run) gather(run, static_cast<std::size_t>(p - run));
        if (p == limit_) {
            keepFrom_ = p;
            const char* q = more(p);
            if (!q) return p;  // unterminated: the literal ends with the text
            p = q;
            continue;
        }
        const char c = *p++;
        switch (c) {
            case '"': return p;
            case '\t':
            case '\r': break;
            case '\n': ++line_; break;
            case '\0': cut = true; break;
            default: {  // a backslash: the escape byte comes next
                keepFrom_ = p;
                const int escape = byteAt(p);
                if (escape < 0) return p;  // a backslash as the last byte ends the literal
                ++p;
                switch (escape) {
                    case '"': add('"'); break;
                    case '\\': add('\\'); break;
                    case 'n': add('\n'); break;
                    case 't': add('\t'); break;
                    case '\n':
                    case '\r': break;  // an escaped line break disappears and is not counted
                    default: {
                        // Three decimal digits give the byte of that number (modulo 256).
                        keepFrom_ = p;
                        bool decimal = false;
                        if (isDigit(static_cast<char>(escape))) {
                            while (limit_ - p < 2) {
                                const char* q = more(p);
                                if (!q) break;
                                p = q;
                            }
                            decimal = limit_ - p >= 2 && isDigit(p[0]) && isDigit(p[1]);
                        }
                        if (decimal) {
                            const int number = (escape - '0') * 100 + (p[0] - '0') * 10 + (p[1] - '0');
                            const char byte = static_cast<char>(static_cast<unsigned char>(number % 256));
                            add(byte);
                            traceDecimalEscape(byte);
                            p += 2;
                        } else {
                            add(static_cast<char>(escape));
                        }
                    }
                }
            }
        }
    }
}

const char* Scanner::comment(const char* p) {
    int depth = 1;
    for (;;) {
        while (plainCommentBytes[byteValue(*p)]) ++p;  // the NUL mark stops it
        if (p == limit_) {
            keepFrom_ = p;
            const char* q = more(p);
            if (!q) return p;  // unterminated: the comment ends with the text
            p = q;
            continue;
        }
        const char c = *p++;
        if (c == '\n') {
            ++line_;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return p;
        }
    }
}
