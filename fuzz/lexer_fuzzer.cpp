// Scans arbitrary bytes to the end, peeking before every token, and reads
// every plain expression (with groups or without) it meets in one look as
// well. Inputs whose first byte is odd take their tokens as an evaluation
// does instead: a ',' ')' or ';' is left peeked, and the statement head after
// a ';' and a '(' or '=' after it are read in one look.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "script/Scanner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Decimal escapes trace themselves on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

// The next token as the compiler takes it: none once fewer than two bytes
// are left.
Token next(Scanner& tokens) {
    if (!tokens.hasMoreInput()) return Token{TokenKind::EndOfInput, ""};
    return tokens.scanToken();
}

// A plain expression read in one look must be exactly the tokens that
// scanning gives from the same place: operand kinds and texts, operators,
// the end token and the lines passed.
void checkPlain(const Scanner::PlainExpression& e, Scanner& tokens, int lineBefore) {
    for (std::uint32_t i = 0; i < e.count; ++i) {
        if (i && next(tokens).kind != e.operators[i - 1]) __builtin_trap();
        const Token operand = next(tokens);
        if (operand.kind != e.operands[i].kind) __builtin_trap();
        if (operand.text.view() != std::string_view(e.operands[i].text, e.operands[i].length)) __builtin_trap();
    }
    if (next(tokens).kind != e.end) __builtin_trap();
    if (tokens.line() != lineBefore + e.lines) __builtin_trap();
}

// The same for an expression with groups: its items are the tokens.
void checkGrouped(const Scanner::GroupedExpression& e, Scanner& tokens, int lineBefore) {
    for (std::uint32_t i = 0; i < e.count; ++i) {
        const Token token = next(tokens);
        if (token.kind != e.items[i].kind) __builtin_trap();
        const bool operand = token.kind != TokenKind::OpenParen && token.kind != TokenKind::CloseParen &&
                             token.kind != TokenKind::Plus && token.kind != TokenKind::Minus &&
                             token.kind != TokenKind::Star && token.kind != TokenKind::Slash;
        if (operand && token.text.view() != std::string_view(e.items[i].text, e.items[i].length)) __builtin_trap();
    }
    if (next(tokens).kind != e.end) __builtin_trap();
    if (tokens.line() != lineBefore + e.lines) __builtin_trap();
}

// A statement head read in one look must be the ';' and the word that
// scanning gives, and a '(' or '=' taken after it the next token.
void checkHead(Scanner& scanner, const Scanner::StatementHead& head, Scanner& tokens) {
    if (next(tokens).kind != TokenKind::Semicolon) __builtin_trap();
    const Token word = next(tokens);
    if (word.kind != head.kind || word.text.view() != std::string_view(head.word, head.length)) __builtin_trap();
    scanner.takeStatementHead(head);
    if (scanner.line() != tokens.line()) __builtin_trap();
    for (const char byte : {'(', '='}) {
        if (!scanner.takePunctuation(byte)) continue;
        if (next(tokens).kind != (byte == '(' ? TokenKind::OpenParen : TokenKind::Equals)) __builtin_trap();
        if (scanner.line() != tokens.line()) __builtin_trap();
        break;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 24) return 0;
    // A copy of exactly size bytes, so that any read past the end is caught.
    std::vector<char> text(data, data + size);
    Scanner scanner;
    scanner.init(text.data(), static_cast<std::uint32_t>(text.size()));
    // A second scanner over the same bytes takes every token one by one.
    Scanner tokens;
    tokens.init(text.data(), static_cast<std::uint32_t>(text.size()));
    int lastLine = 1;
    const bool asEvaluated = size > 0 && (data[0] & 1) != 0;
    for (;;) {
        Scanner::PlainExpression plain;
        if (scanner.hasMoreInput() && scanner.readPlain(plain)) {
            checkPlain(plain, tokens, scanner.line());
            scanner.takePlain(plain);
            if (scanner.line() != tokens.line()) __builtin_trap();
            continue;
        }
        Scanner::GroupedExpression grouped;
        if (plain.stoppedAtGroup && scanner.readGrouped(grouped)) {
            checkGrouped(grouped, tokens, scanner.line());
            scanner.takePlain(grouped);
            if (scanner.line() != tokens.line()) __builtin_trap();
            continue;
        }
        if (asEvaluated && scanner.hasMoreInput()) {
            Token taken;
            if (scanner.scanUnlessPassEnds(taken)) {
                const Token other = next(tokens);
                if (other.kind != taken.kind || other.text.view() != taken.text.view()) __builtin_trap();
                if (scanner.line() != tokens.line()) __builtin_trap();
                continue;
            }
            Scanner::StatementHead head;
            if (scanner.readStatementHead(head)) {
                checkHead(scanner, head, tokens);
                continue;
            }
        }
        const Token peeked = scanner.peekToken();
        const Token token = scanner.scanToken();
        if (scanner.line() < lastLine) __builtin_trap();  // lines only grow
        lastLine = scanner.line();
        if (peeked.kind != TokenKind::EndOfInput && peeked.kind != token.kind) __builtin_trap();
        const Token other = tokens.scanToken();
        if (other.kind != token.kind || other.text.view() != token.text.view()) __builtin_trap();
        if (token.kind == TokenKind::EndOfInput) break;
    }
    return 0;
}
