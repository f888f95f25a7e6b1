// Scans arbitrary bytes to the end, peeking before every token.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "script/Scanner.h"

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
    scanner.init(text.data(), static_cast<std::uint32_t>(text.size()));
    int lastLine = 1;
    for (;;) {
        const Token peeked = scanner.peekToken();
        const Token token = scanner.scanToken();
        if (scanner.line() < lastLine) __builtin_trap();  // lines only grow
        lastLine = scanner.line();
        if (peeked.kind != TokenKind::EndOfInput && peeked.kind != token.kind) __builtin_trap();
        if (token.kind == TokenKind::EndOfInput) break;
    }
    return 0;
}
