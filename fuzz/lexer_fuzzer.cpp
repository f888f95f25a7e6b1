// Scans arbitrary bytes to the end, peeking before every token, and checks
// each token against a second scanner that only takes tokens one by one.
// Inputs whose first byte is odd also move over the separators before each
// token through the bytes at hand, as a reader that takes several tokens in
// one look does, which must change nothing that scanning gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/Console.h"
#include "script/Scanner.h"
#include "script/TokenSpelling.h"

namespace {

Token next(Scanner& scanner) {
    Token token;
    scanner.scanToken(token);
    return token;
}

// The bytes at hand lie inside the text, in order, with the NUL mark after them.
void checkBytesAtHand(const Scanner& scanner, std::size_t size) {
    const Scanner::BytesAtHand bytes = scanner.bytesAtHand();
    if (bytes.next > bytes.tokenLimit || bytes.tokenLimit > bytes.end || *bytes.end != '\0') __builtin_trap();
    if (bytes.end - bytes.next > static_cast<std::ptrdiff_t>(size)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Decimal escapes trace themselves on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 24) return 0;
    // A copy of exactly size bytes, so that any read past the end is caught.
    std::vector<char> text(data, data + size);
    Scanner scanner;
    scanner.init(text.data(), static_cast<std::uint32_t>(text.size()), &Console::standard());
    Scanner tokens;
    tokens.init(text.data(), static_cast<std::uint32_t>(text.size()), &Console::standard());
    const bool skipInOneLook = size > 0 && (data[0] & 1) != 0;
    int lastLine = 1;
    for (;;) {
        checkBytesAtHand(scanner, size);
        if (skipInOneLook) {
            const Scanner::BytesAtHand bytes = scanner.bytesAtHand();
            int lines = 0;
            if (bytes.next < bytes.tokenLimit)
                if (const char* p = spelling::skipSeparators(bytes.next, bytes.end, lines))
                    scanner.advance(p, lines);
        }
        const TokenKind peeked = scanner.peekKind();
        const Token token = next(scanner);
        if (scanner.line() < lastLine) __builtin_trap();  // lines only grow
        lastLine = scanner.line();
        if (peeked != TokenKind::EndOfInput && peeked != token.kind) __builtin_trap();
        const Token other = next(tokens);
        if (other.kind != token.kind || other.text.view() != token.text.view()) __builtin_trap();
        if (scanner.line() != tokens.line()) __builtin_trap();
        if (token.kind == TokenKind::EndOfInput) break;
    }
    return 0;
}
