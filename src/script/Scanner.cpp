#include "script/Scanner.h"

#include <algorithm>
#include <cstring>

#include "app/Console.h"
#include "script/TokenSpelling.h"

using namespace spelling;

namespace {

// Bytes read from a file at a time: the window stays small (its memory is
// part of every run's footprint), and a read costs little next to the
// tokens it holds.
constexpr std::uint32_t chunkSize = 1u << 14;

}  // namespace

void Scanner::init(const char* text, std::uint32_t length, Console* console) {
    source_ = nullptr;
    console_ = console;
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
    unclosedComment_.valid = false;
}

void Scanner::initStream(ChunkSource& source, std::uint32_t length, Console* console) {
    init(nullptr, 0, console);
    source_ = &source;
    length_ = length;
}

const char* Scanner::more(const char* p) {
    const std::uint32_t end = base_ + static_cast<std::uint32_t>(limit_ - window_);
    if (!source_ || end >= length_) return nullptr;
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
    const std::size_t got = source_->read(buffer_.get() + keep, wanted);
    // The NUL mark after the bytes at hand, and the slack after it set too.
    std::memset(buffer_.get() + keep + got, 0, readSlack);
    window_ = buffer_.get();
    base_ = keepOffset;
    keepFrom_ = window_;
    limit_ = window_ + keep + got;
    if (got == 0) {
        length_ = end;  // the text ended before its length said: it ends here
        return nullptr;
    }
    return window_ + pOffset;
}

// Every decimal escape is traced on the console as it is scanned.
void Scanner::traceDecimalEscape(char byte) {
    if (console_) console_->escapeTrace(byte);
    traces_.push_back(byte);
}

void Scanner::replayTraces(const std::vector<char>& traces) const {
    if (console_)
        for (const char byte : traces) console_->escapeTrace(byte);
}

// Most tokens are punctuation: those are cut here, without the frame the
// other classes need.
inline void Scanner::scan(Token& out) {
    const char* p = cur_;
    ByteClass k;
    while ((k = classOf(*p)) == ByteClass::Other) ++p;
    if (k == ByteClass::Punctuation) {
        out.kind = punctuationKinds[byteValue(*p)];
        out.text.clear();
        out.start = offsetOf(p);
        out.line = line_;
        out.unclosed = false;
        settle(p + 1);
        return;
    }
    scanFrom(p, out);
}

void Scanner::scanToken(Token& out) {
    if (peeked_.valid) {
        peeked_.valid = false;
        position_ = peeked_.end;
        out.kind = peeked_.kind;
        out.start = peeked_.token.start;
        out.line = peeked_.token.line;
        out.unclosed = peeked_.token.unclosed;
        if (peeked_.punctuation) {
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

TokenKind Scanner::peekKind() {
    if (!hasMoreInput()) return TokenKind::EndOfInput;
    if (peeked_.valid) {
        if (!peeked_.traces.empty()) replayTraces(peeked_.traces);  // peeked once more
        return peeked_.kind;
    }
    const std::uint32_t start = position_;
    peeked_.valid = true;
    peeked_.lineBefore = line_;
    peeked_.traces.clear();
    // Mostly the next token is punctuation right here (the ';' after a
    // command's ')'): only its kind is kept, it has no text or traces.
    if (const TokenKind kind = punctuationKinds[byteValue(*cur_)]; kind != TokenKind::None) {
        peeked_.punctuation = true;
        peeked_.kind = kind;
        peeked_.token.start = offsetOf(cur_);
        peeked_.token.line = line_;
        peeked_.token.unclosed = false;
        settle(cur_ + 1);
    } else {
        peeked_.punctuation = false;
        traces_.clear();
        scan(peeked_.token);
        peeked_.kind = peeked_.token.kind;
        peeked_.traces.swap(traces_);
    }
    peeked_.end = position_;
    position_ = start;
    return peeked_.kind;
}

Scanner::BytesAtHand Scanner::bytesAtHand() const {
    // A peeked punctuation token was found right at the position (see
    // peekKind): it is the last byte read, and has no text or traces to keep.
    const char* next = cur_;
    if (peeked_.valid) {
        if (!peeked_.punctuation) return {limit_, limit_, limit_};
        --next;
    }
    // A token read in one look must leave at least two bytes of the text
    // after it: the last byte is never at hand for one.
    const std::uint32_t lastByte = length_ == 0 ? 0 : length_ - 1;
    if (lastByte <= offsetOf(next)) return {limit_, limit_, limit_};
    const char* tokenLimit = std::min(limit_, window_ + (lastByte - base_));
    return {next, limit_, tokenLimit};
}

void Scanner::scanFrom(const char* p, Token& out) {
    for (;;) {
        // Separators are skipped; the bytes behind need not be kept. The
        // NUL after the bytes at hand stops the loop like a NUL in the text.
        ByteClass k;
        while ((k = classOf(*p)) == ByteClass::Other) ++p;
        out.start = offsetOf(p);
        out.line = line_;
        out.unclosed = false;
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
            if (unclosedComment_.valid) {
                // The end of the input is where a comment ran to: it is
                // told at the comment's start.
                out.start = unclosedComment_.start;
                out.line = unclosedComment_.line;
                out.unclosed = true;
                unclosedComment_.valid = false;
            }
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
            p = comment(p + 1, out.start, out.line);
            continue;
        }
        break;
    }
    settle(p);
}

const char* Scanner::walk(const char* p, const std::array<bool, 256>& set) {
    for (;;) {
        p = walkAtHand(p, set);
        if (p < limit_) return p;
        const char* q = more(p);
        if (!q) return p;
        p = q;
    }
}

void Scanner::cut(const char* end, std::uint32_t skip, Token& out) const {
    const char* from = keepFrom_ + skip;
    const auto length = static_cast<std::size_t>(end - from);
    if (length < String::shortReadWidth)
        out.text.setShortBytes(from, static_cast<std::uint32_t>(length));  // the read slack covers the width
    else
        out.text.setBytes(from, length);
}

const char* Scanner::word(const char* p, Token& out) {
    p = wordEnd(p, [this](const char* q, const ByteSet& set) { return walk(q, set); });
    cut(p, 0, out);
    out.kind = keywordKind(keepFrom_, static_cast<std::uint32_t>(p - keepFrom_));
    return p;
}

const char* Scanner::number(const char* p, Token& out) {
    p = numberEnd(p, [this](const char* q, const ByteSet& set) { return walk(q, set); }, out.kind);
    cut(p, 0, out);
    return p;
}

const char* Scanner::hexDigits(const char* p, Token& out) {
    p = hexEnd(p, [this](const char* q, const ByteSet& set) { return walk(q, set); });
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
            if (!q) {  // unterminated: the literal ends with the text
                out.unclosed = true;
                return p;
            }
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
                if (escape < 0) {  // a backslash as the last byte ends the literal
                    out.unclosed = true;
                    return p;
                }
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

const char* Scanner::comment(const char* p, std::uint32_t start, int startLine) {
    int depth = 1;
    for (;;) {
        while (plainCommentBytes[byteValue(*p)]) ++p;  // the NUL mark stops it
        if (p == limit_) {
            keepFrom_ = p;
            const char* q = more(p);
            if (!q) {  // unterminated: the comment ends with the text
                if (!unclosedComment_.valid) unclosedComment_ = {true, start, startLine};
                return p;
            }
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
