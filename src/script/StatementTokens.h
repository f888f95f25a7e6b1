#pragma once

#include <cstdint>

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
            variable_ = noVariable;
        }
    }
    // Records an identifier that names the variable at that index: the
    // variable is kept instead of the name (variables are never removed,
    // so the name finds the same one later).
    void recordVariable(std::uint32_t index) {
        hasIdentifier_ = true;
        variable_ = index;
    }
    void clear() { hasIdentifier_ = false; }
    // Whether an identifier was recorded since the last clear.
    bool hasIdentifier() const { return hasIdentifier_; }
    // The newest one's variable, when recordVariable recorded it; else
    // noVariable, and lastIdentifier is its name.
    static constexpr std::uint32_t noVariable = UINT32_MAX;
    std::uint32_t lastVariable() const { return variable_; }
    const String& lastIdentifier() const { return lastIdentifier_; }

private:
    bool hasIdentifier_ = false;
    std::uint32_t variable_ = noVariable;
    String lastIdentifier_;
};
