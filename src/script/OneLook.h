#pragma once

#include "core/Value.h"
#include "script/Token.h"

class Compiler;

// Most expressions are plain: operands (variables that hold a value, number,
// colour and string literals without escapes, TRUE and FALSE) joined by
// + - * / up to the ',', ')' or ';' that ends them; many statements assign
// one to a variable ("name = ..."). Such an expression, or such a statement
// where a statement starts, is read here in one look at the bytes the
// scanner has at hand, without scanning a token at a time, and evaluated
// with the evaluator's own functions for every meaning (Evaluator.h:
// literals and operators; the variable table's assignment), so that the
// result, the variables, the line count and the statement's last identifier
// come out as evaluating it token by token gives them.
//
// Anything else is declined, with nothing read: an unknown or unset
// variable, an unknown target, a value that leaves an operator waiting, a
// group or call, a keyword, a second '=', an escape or comment, a token that
// may go on in bytes not read yet, and every evaluation after an error or at
// the nesting limit. The caller then evaluates token by token.

// Evaluates the plain expression (or, where evaluations are nested in
// nothing, the statement assigning one) that comes next into result, leaving
// the token that ends it unread, or, with takenEnd, taking that token too
// and giving its kind there (as the next token read would give it); false,
// with nothing read and nothing changed but result, when what comes next is
// not one, or when reading in one look is switched off (Evaluation::oneLook).
bool evaluateInOneLook(Compiler& compiler, Value& result, TokenKind* takenEnd = nullptr);
