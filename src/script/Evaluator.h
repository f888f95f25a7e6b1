#pragma once

#include <cstdint>

#include "core/Value.h"
#include "script/ArgumentList.h"
#include "script/Token.h"

class Compiler;

// Runs one pass: takes tokens from the compiler and acts on each at once,
// strictly left to right with no precedence, keeping one running result, one
// pending operator and its left operand. Stops before a ',', ')' or ';', at
// the end of the input, or at the first reported error.
Value evaluate(Compiler& compiler);
// The same, with the result built in the caller's value (which is first
// made None): an argument is evaluated straight into its place in the list.
void evaluateInto(Compiler& compiler, Value& result);
// The same for a plain expression (see Scanner::readPlain), read in one
// look instead of token by token, with the same result, variables, line
// count and statement state; false, with nothing read, when what follows is
// not one. With takenEnd the end token is taken too and its kind given there;
// without, it is left peeked, as evaluateInto leaves it.
bool evaluatePlain(Compiler& compiler, Value& result, TokenKind* takenEnd);
// Appends the plain arguments that come next in a list, each evaluated as
// evaluatePlain does with its end token taken, up to one that ends the list
// (a ')' or ';') or up to one that is not plain, of which nothing is read.
// Returns how many were appended; end is the end token of the last of them
// (a ',' when the one that is not plain comes next), None when there is none.
std::uint32_t evaluatePlainArguments(Compiler& compiler, ArgumentList& list, TokenKind& end);

// The '=' step: assigns the next evaluation to the last identifier read in
// the current statement; result is the value assigned (None on failure).
void assign(Compiler& compiler, Value& result);
