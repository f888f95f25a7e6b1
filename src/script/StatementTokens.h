#pragma once

#include <cstdint>
#include <optional>

#include "script/Token.h"

// The tokens handed out since the last semicolon. Assignment only ever asks
// for the newest identifier among them, so that is all that is kept: a
// script without semicolons does not grow memory with its length.
class StatementTokens {
public:
    void record(const Token& token) {
        ++count_;
        if (token.kind == TokenKind::Identifier) lastIdentifier_ = token.text;
    }
    void clear() {
        count_ = 0;
        lastIdentifier_.reset();
    }
    // The newest identifier recorded since the last clear, if any.
    const std::optional<String>& lastIdentifier() const { return lastIdentifier_; }
    std::uint64_t count() const { return count_; }

private:
    std::uint64_t count_ = 0;
    std::optional<String> lastIdentifier_;
};
