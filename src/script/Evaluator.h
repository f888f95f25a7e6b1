#pragma once

#include <cstdint>
#include <string_view>

#include "core/Value.h"
#include "script/Token.h"

class Compiler;

// Runs one pass: takes tokens from the compiler and acts on each at once,
// strictly left to right with no precedence, keeping one running result, one
// pending operator and its left operand. Stops before a ',', ')' or ';', at
// the end of the input, or at the first reported error. The result is built
// in the caller's value (which is first made None), so that an argument is
// evaluated straight into its place in the list.
//
// The evaluation reads a plain expression, or a statement that assigns one,
// in one look (OneLook.h) where one comes next, and goes token by token
// otherwise.
void evaluateInto(Compiler& compiler, Value& result);
// The evaluation token by token only, where reading in one look was just
// tried and declined.
void evaluateTokens(Compiler& compiler, Value& result);

// The '=' step: assigns the next evaluation to the last identifier read in
// the current statement; result is the value assigned (None on failure).
void assign(Compiler& compiler, Value& result);

// The meanings that every way of reading an expression shares (token by
// token here, a plain expression in one look in OneLook.cpp).

// The value of a literal operand: a number, string or colour literal with
// its text, or TRUE or FALSE. A text at least a whole inline buffer's width
// (String::shortReadWidth) may be read from text.
void literalValue(TokenKind kind, const char* text, std::uint32_t length, Value& out);
// The same for a scanned token's text, which a long text gives up instead
// of being copied.
void literalValue(TokenKind kind, String& text, Value& out);
// result = left op right for an operator token, neither operand None;
// result may be either operand itself. True when whole numbers wrapped
// around at 32 bits, as the language has them do (the exact result is then
// put in exactResult, when given).
bool applyOperator(TokenKind op, const Value& left, const Value& right, Value& result,
                   long long* exactResult = nullptr);
// The ';' step: the statement before it ends, and its tokens with it.
void endStatement(Compiler& compiler);
// Stores an assigned value in the variable: every assignment ends here but
// the one a caller's value holds (Compiler::takeCallerHold).
void storeAssignment(Compiler& compiler, std::uint32_t variable, const Value& value);
