#include "script/Scanner.h"

#include <cstdio>
#include <cstring>

namespace {
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

void endLine() {
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Every decimal escape is traced on the console as it is scanned.
void traceDecimalEscape(char byte) {
    endLine();
    endLine();
    std::fputs(String(static_cast<int>(static_cast<signed char>(byte))).c_str(), stdout);
    endLine();
}

TokenKind punctuationKind(char c) {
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
    text_ = text;
    length_ = length;
    position_ = 0;
    line_ = 1;
    tokenText_.clear();
    current_ = Token();
}

TokenKind Scanner::keywordKind(const String& word) { return keywordKind(word.c_str(), word.length()); }

TokenKind Scanner::keywordKind(const char* word, std::uint32_t length) {
    constexpr std::uint32_t longest = 14;  // SETSTROKECOLOR
    if (length == 0 || length > longest) return TokenKind::Identifier;
    char upper[longest];
    for (std::uint32_t i = 0; i < length; ++i) {
        const char c = word[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view candidate(upper, length);
    for (std::size_t i = 0; i < keywordSpellings.size(); ++i)
        if (keywordSpellings[i] == candidate) return static_cast<TokenKind>(firstKeywordKind + static_cast<int>(i));
    return TokenKind::Identifier;
}

String Scanner::gatheredText() const {
    const char* bytes = tokenText_.bytes();
    if (!bytes) return String();
    return String::fromBytes(bytes, strnlen(bytes, tokenText_.length()));
}

Token Scanner::scanToken() {
    Token token;
    for (;;) {
        if (atEnd(position_)) {
            token.kind = TokenKind::EndOfInput;
            break;
        }
        const char c = text_[position_];
        if (isLetter(c)) {
            position_ += scanWord(position_);
            token.kind = keywordKind(tokenText_.bytes(), tokenText_.length());
            token.text = gatheredText();
            break;
        }
        if (c == '"') {
            position_ += scanString(position_);
            token.kind = TokenKind::StringLiteral;
            token.text = gatheredText();
            break;
        }
        if (isDigit(c)) {
            position_ += scanNumber(position_);
            token.text = gatheredText();
            token.kind = token.text.contains('.') ? TokenKind::RealLiteral : TokenKind::IntegerLiteral;
            break;
        }
        if (c == '#') {
            position_ += scanHexDigits(position_);
            token.kind = TokenKind::ColorLiteral;
            token.text = gatheredText();
            break;
        }
        const TokenKind punctuation = punctuationKind(c);
        if (punctuation != TokenKind::None) {
            ++position_;
            token.kind = punctuation;
            break;
        }
        if (c == '{') {
            position_ += skipComment(position_);
            continue;
        }
        if (c == '\n') ++line_;
        ++position_;
    }
    current_ = token;
    tokenText_.reset();
    return token;
}

Token Scanner::peekToken() {
    if (position_ + 1 >= length_) return Token{TokenKind::EndOfInput, "0"};
    const std::uint32_t position = position_;
    const int line = line_;
    Token token = scanToken();
    position_ = position;
    line_ = line;
    return token;
}

std::uint32_t Scanner::scanWord(std::uint32_t start) {
    std::uint32_t at = start;
    while (!atEnd(at) && (isLetter(text_[at]) || isDigit(text_[at]))) ++at;
    tokenText_.append(text_ + start, at - start);
    return at - start;
}

std::uint32_t Scanner::scanNumber(std::uint32_t start) {
    std::uint32_t at = start;
    while (!atEnd(at) && (isDigit(text_[at]) || text_[at] == '.')) ++at;
    tokenText_.append(text_ + start, at - start);
    return at - start;
}

std::uint32_t Scanner::scanHexDigits(std::uint32_t start) {
    std::uint32_t at = start + 1;
    while (!atEnd(at) && isHexDigit(text_[at])) ++at;
    tokenText_.append(text_ + start + 1, at - start - 1);
    return at - start;
}

std::uint32_t Scanner::scanString(std::uint32_t start) {
    std::uint32_t at = start + 1;
    while (!atEnd(at) && text_[at] != '"') {
        const char c = text_[at];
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
            const char escape = text_[at + 1];
            at += 2;
            switch (escape) {
                case '"': tokenText_.push('"'); break;
                case '\\': tokenText_.push('\\'); break;
                case 'n': tokenText_.push('\n'); break;
                case 't': tokenText_.push('\t'); break;
                case '\n':
                case '\r': break;  // an escaped line break disappears and is not counted
                default:
                    if (isDigit(escape) && !atEnd(at + 1) && isDigit(text_[at]) && isDigit(text_[at + 1])) {
                        const int number = (escape - '0') * 100 + (text_[at] - '0') * 10 + (text_[at + 1] - '0');
                        const char byte = static_cast<char>(static_cast<unsigned char>(number % 256));
                        tokenText_.push(byte);
                        traceDecimalEscape(byte);
                        at += 2;
                    } else {
                        tokenText_.push(escape);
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
        const char c = text_[at++];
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
