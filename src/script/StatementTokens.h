#pragma once

#include "script/Token.h"

// The tokens handed out since the last semicolon. Assignment only ever asks
// for the newest identifier among them, so that is all that is kept: a
// script without semicolons does not grow memory with its length. The
// identifier's storage is kept across statements and reused.
class StatementTokens {
public:
    void record(const Token& token) {
        if (token.kind == TokenKind::Identifier) {
            lastIdentifier_ = token.text;
            hasIdentifier_ = true;
        }
    }
    // Records an identifier given by its bytes, which may be read a whole
    // inline buffer's width (as a short text is copied).
    void recordIdentifier(const char* bytes, std::uint32_t length) {
        lastIdentifier_.setPaddedBytes(bytes, length);
        hasIdentifier_ = true;
    }
    void clear() { hasIdentifier_ = false; }
    // The newest identifier recorded since the last clear; nullptr if none.
    const String* lastIdentifier() const { return hasIdentifier_ ? &lastIdentifier_ : nullptr; }

private:
    bool hasIdentifier_ = false;
    String lastIdentifier_;
};
