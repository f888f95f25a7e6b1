#include "script/Scanner.h"

#include <cstdio>
#include <cstring>
#include <array>
#include <string_view>

namespace {
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Bytes read from a file at a time, and bytes kept before the position
// being read when the window moves on (the scanner looks back at most a few).
constexpr std::uint32_t chunkSize = 1u << 16;
constexpr std::uint32_t keptBehind = 64;

void endLine() {
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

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
}  // namespace

void Scanner::init(const char* text, std::uint32_t length) {
    file_ = nullptr;
    chunk_.clear();
    window_ = text;
    windowStart_ = 0;
    windowLength_ = text ? length : 0;
    length_ = windowLength_;
    position_ = 0;
    line_ = 1;
    tokenText_.clear();
    peeked_.valid = false;
}

void Scanner::initStream(std::FILE* file, std::uint32_t length) {
    init(nullptr, 0);
    file_ = file;
    length_ = length;
    chunk_.assign(chunkSize + keptBehind, '\0');
    window_ = chunk_.data();
}

char Scanner::refill(std::uint32_t at) {
    if (!file_ || at >= length_) return '\0';
    for (;;) {
        const std::uint32_t windowEnd = windowStart_ + windowLength_;
        std::uint32_t keepFrom = at > keptBehind ? at - keptBehind : 0;
        if (keepFrom < windowStart_) keepFrom = windowStart_;
        if (keepFrom > windowEnd) keepFrom = windowEnd;
        const std::uint32_t kept = windowEnd - keepFrom;
        if (kept) std::memmove(chunk_.data(), chunk_.data() + (keepFrom - windowStart_), kept);
        const std::size_t room = chunk_.size() - kept;
        const std::size_t got = std::fread(chunk_.data() + kept, 1, room, file_);
        windowStart_ = keepFrom;
        windowLength_ = kept + static_cast<std::uint32_t>(got);
        if (got == 0) {
            // The file ended before its size said: it ends here.
            length_ = windowEnd;
            return '\0';
        }
        if (at - windowStart_ < windowLength_) return window_[at - windowStart_];
    }
}

TokenKind Scanner::keywordKind(const String& word) { return keywordKind(word.c_str(), word.length()); }

namespace {
// The keywords of each length, so that a word is compared only with those.
constexpr std::size_t longestKeyword = 14;
struct KeywordsOfLength {
    std::array<std::uint8_t, 8> indexes{};
    std::uint8_t count = 0;
};
constexpr std::array<KeywordsOfLength, longestKeyword + 1> keywordsByLength = [] {
    std::array<KeywordsOfLength, longestKeyword + 1> table{};
    for (std::size_t i = 0; i < keywordSpellings.size(); ++i) {
        KeywordsOfLength& bucket = table[keywordSpellings[i].size()];
        bucket.indexes[bucket.count++] = static_cast<std::uint8_t>(i);
    }
    return table;
}();
}  // namespace

TokenKind Scanner::keywordKind(const char* word, std::uint32_t length) {
    if (length == 0 || length > longestKeyword) return TokenKind::Identifier;
    const KeywordsOfLength& bucket = keywordsByLength[length];
    for (std::size_t b = 0; b < bucket.count; ++b) {
        const std::size_t i = bucket.indexes[b];
        const std::string_view keyword = keywordSpellings[i];
        std::uint32_t k = 0;
        while (k < length) {
            const char c = word[k];
            const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            if (upper != keyword[k]) break;
            ++k;
        }
        if (k == length) return static_cast<TokenKind>(firstKeywordKind + static_cast<int>(i));
    }
    return TokenKind::Identifier;
}

String Scanner::gatheredText() const {
    const char* bytes = tokenText_.bytes();
    if (!bytes) return String();
    // Only a string literal can hold a NUL: its closing one, or one from a decimal escape.
    const std::uint32_t length = tokenText_.length();
    const auto* nul = static_cast<const char*>(std::memchr(bytes, '\0', length));
    return String::fromBytes(bytes, nul ? static_cast<std::size_t>(nul - bytes) : length);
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

Token Scanner::scanToken() {
    Token token;
    scanToken(token);
    return token;
}

void Scanner::scanToken(Token& out) {
    if (peeked_.valid && peeked_.start == position_) {
        // Taking a peeked token is scanning it a second time, traces included.
        if (!peeked_.traces.empty()) replayTraces(peeked_.traces);
        position_ = peeked_.end;
        line_ = peeked_.line;
        peeked_.valid = false;
        out.kind = peeked_.token.kind;
        out.text = std::move(peeked_.token.text);
        return;
    }
    peeked_.valid = false;
    traces_.clear();
    scan(out);
}

void Scanner::peekAhead() {
    if (peeked_.valid && peeked_.start == position_) {
        replayTraces(peeked_.traces);
        return;
    }
    const std::uint32_t start = position_;
    const int line = line_;
    traces_.clear();
    scan(peeked_.token);
    keepPeeked(start, line);
}

// The token just scanned into peeked_.token from start and line is kept
// there with its traces, and scanning goes back to where it began.
void Scanner::keepPeeked(std::uint32_t start, int line) {
    peeked_.valid = true;
    peeked_.start = start;
    peeked_.end = position_;
    peeked_.line = line_;
    peeked_.traces.swap(traces_);
    position_ = start;
    line_ = line;
}

bool Scanner::scanUnlessPassEnds(Token& out) {
    const auto endsPass = [](TokenKind kind) {
        return kind == TokenKind::Comma || kind == TokenKind::CloseParen || kind == TokenKind::Semicolon;
    };
    if (peeked_.valid && peeked_.start == position_) {
        replayTraces(peeked_.traces);  // peeked once more
        if (endsPass(peeked_.token.kind)) return false;
        scanToken(out);  // and taken
        return true;
    }
    const std::uint32_t start = position_;
    const int line = line_;
    traces_.clear();
    scan(out);
    if (endsPass(out.kind)) {
        // Kept as a peek would have kept it (these tokens carry no text).
        peeked_.token.kind = out.kind;
        peeked_.token.text.clear();
        keepPeeked(start, line);
        return false;
    }
    // Peeking and then taking it would have traced its escapes twice.
    replayTraces(traces_);
    peeked_.valid = false;
    return true;
}

Token Scanner::peekToken() {
    if (position_ + 1 >= length_) return Token{TokenKind::EndOfInput, "0"};
    peekAhead();
    return peeked_.token;
}

TokenKind Scanner::peekKind() {
    if (position_ + 1 >= length_) return TokenKind::EndOfInput;
    peekAhead();
    return peeked_.token.kind;
}

namespace {
constexpr Scanner::ByteSet byteSet(bool (*member)(char)) {
    Scanner::ByteSet set{};
    for (int c = 0; c < 256; ++c) set[static_cast<std::size_t>(c)] = member(static_cast<char>(c));
    return set;
}
constexpr Scanner::ByteSet wordBytes = byteSet([](char b) { return isLetter(b) || isDigit(b); });
constexpr Scanner::ByteSet numberBytes = byteSet([](char b) { return isDigit(b) || b == '.'; });
constexpr Scanner::ByteSet plainStringBytes =
    byteSet([](char b) { return b != '"' && b != '\\' && b != '\t' && b != '\r' && b != '\n' && b != '\0'; });

// What a byte starts, looked up once per byte between tokens.
enum class ByteClass : std::uint8_t { Other, Letter, Digit, Quote, Hash, Punctuation, Brace, LineFeed };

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
        table[static_cast<std::size_t>(c)] = k;
    }
    return table;
}();
}  // namespace

void Scanner::scan(Token& token) {
    for (;;) {
        // Separators are skipped straight over the window's bytes.
        const std::uint32_t windowEnd = windowStart_ + windowLength_;
        const std::uint32_t stop = windowEnd < length_ ? windowEnd : length_;
        while (position_ < stop && position_ >= windowStart_) {
            const ByteClass k = byteClasses[static_cast<unsigned char>(window_[position_ - windowStart_])];
            if (k == ByteClass::Other) {
                ++position_;
            } else if (k == ByteClass::LineFeed) {
                ++line_;
                ++position_;
            } else {
                break;
            }
        }
        if (atEnd(position_)) {
            token.kind = TokenKind::EndOfInput;
            token.text.clear();
            break;
        }
        const char c = byteAt(position_);
        switch (byteClasses[static_cast<unsigned char>(c)]) {
            case ByteClass::Letter:
                cutRun(wordBytes, token.text);
                token.kind = keywordKind(token.text);
                break;
            case ByteClass::Quote:
                if (!cutPlainString(token.text)) {
                    position_ += scanString(position_);
                    token.text = gatheredText();
                }
                token.kind = TokenKind::StringLiteral;
                break;
            case ByteClass::Digit:
                cutRun(numberBytes, token.text);
                token.kind = token.text.contains('.') ? TokenKind::RealLiteral : TokenKind::IntegerLiteral;
                break;
            case ByteClass::Hash:
                position_ += scanHexDigits(position_);
                token.kind = TokenKind::ColorLiteral;
                token.text = gatheredText();
                break;
            case ByteClass::Punctuation:
                ++position_;
                token.kind = punctuationKind(c);
                token.text.clear();
                break;
            case ByteClass::Brace:
                position_ += skipComment(position_);
                continue;
            case ByteClass::LineFeed:
                ++line_;
                ++position_;
                continue;
            case ByteClass::Other:
                ++position_;
                continue;
        }
        break;
    }
    tokenText_.reset();
}

// Cuts the run of bytes that inRun accepts, starting at the current
// position: straight from the window when the run ends inside it, else
// gathered byte by byte as further chunks are read.
void Scanner::cutRun(const ByteSet& inRun, String& out) {
    const std::uint32_t start = position_;
    std::uint32_t at = start;
    if (start >= windowStart_) {
        const std::uint32_t windowEnd = windowStart_ + windowLength_;
        const std::uint32_t stop = windowEnd < length_ ? windowEnd : length_;
        const char* const first = window_ + (start - windowStart_);
        const char* const end = window_ + (stop - windowStart_);
        const char* q = first;
        while (q < end && inRun[static_cast<unsigned char>(*q)]) ++q;
        const auto count = static_cast<std::uint32_t>(q - first);
        at = start + count;
        if (at < stop || at == length_) {
            position_ = at;
            out.setBytes(first, count);
            return;
        }
        tokenText_.append(first, count);
    }
    for (; !atEnd(at); ++at) {
        const char c = byteAt(at);
        if (!inRun[static_cast<unsigned char>(c)]) break;
        tokenText_.push(c);
    }
    position_ = at;
    out = gatheredText();
}

bool Scanner::cutPlainString(String& out) {
    const std::uint32_t start = position_ + 1;
    if (start < windowStart_) return false;
    const std::uint32_t windowEnd = windowStart_ + windowLength_;
    const std::uint32_t stop = windowEnd < length_ ? windowEnd : length_;
    if (start >= stop) return false;
    const char* const first = window_ + (start - windowStart_);
    const char* const end = window_ + (stop - windowStart_);
    const char* q = first;
    while (q < end && plainStringBytes[static_cast<unsigned char>(*q)]) ++q;
    if (q == end || *q != '"') return false;
    const auto count = static_cast<std::uint32_t>(q - first);
    out.setBytes(first, count);
    position_ = start + count + 1;
    return true;
}

std::uint32_t Scanner::scanHexDigits(std::uint32_t start) {
    std::uint32_t at = start + 1;
    for (; !atEnd(at); ++at) {
        const char c = byteAt(at);
        if (!isHexDigit(c)) break;
        tokenText_.push(c);
    }
    return at - start;
}

std::uint32_t Scanner::scanString(std::uint32_t start) {
    std::uint32_t at = start + 1;
    while (!atEnd(at)) {
        // A run of plain bytes is copied at once while it lies in the window.
        if (at >= windowStart_ && at - windowStart_ < windowLength_) {
            const std::uint32_t windowEnd = windowStart_ + windowLength_;
            const std::uint32_t stop = windowEnd < length_ ? windowEnd : length_;
            const char* run = window_ + (at - windowStart_);
            const char* end = window_ + (stop - windowStart_);
            const char* q = run;
            while (q < end && *q != '"' && *q != '\\' && *q != '\t' && *q != '\r' && *q != '\n') ++q;
            if (q > run) {
                tokenText_.append(run, static_cast<std::uint32_t>(q - run));
                at += static_cast<std::uint32_t>(q - run);
                continue;
            }
        }
        const char c = byteAt(at);
        if (c == '"') break;
        if (c == '\t' || c == '\r') {
            ++at;
        } else if (c == '\n') {
            ++line_;
            ++at;
        } else if (c == '\\') {
            if (atEnd(at + 1)) {  // a backslash as the last byte ends the literal
                at = length_;
                break;
            }
            const char escape = byteAt(at + 1);
            at += 2;
            switch (escape) {
                case '"': tokenText_.push('"'); break;
                case '\\': tokenText_.push('\\'); break;
                case 'n': tokenText_.push('\n'); break;
                case 't': tokenText_.push('\t'); break;
                case '\n':
                case '\r': break;  // an escaped line break disappears and is not counted
                default: {
                    const bool decimal = isDigit(escape) && !atEnd(at + 1) && isDigit(byteAt(at)) && isDigit(byteAt(at + 1));
                    if (decimal) {
                        const int number = (escape - '0') * 100 + (byteAt(at) - '0') * 10 + (byteAt(at + 1) - '0');
                        const char byte = static_cast<char>(static_cast<unsigned char>(number % 256));
                        tokenText_.push(byte);
                        traceDecimalEscape(byte);
                        at += 2;
                    } else {
                        tokenText_.push(escape);
                    }
                }
            }
        } else {
            tokenText_.push(c);
            ++at;
        }
    }
    if (!atEnd(at)) ++at;  // the closing quote
    tokenText_.push('\0');
    return at - start;
}

std::uint32_t Scanner::skipComment(std::uint32_t start) {
    std::uint32_t at = start + 1;
    int depth = 1;
    while (!atEnd(at)) {
        const char c = byteAt(at++);
        if (c == '\n') {
            ++line_;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            break;
        }
    }
    return at - start;
}
