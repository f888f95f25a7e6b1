#pragma once

#include "core/Value.h"

class Compiler;

// Runs one pass: takes tokens from the compiler and acts on each at once,
// strictly left to right with no precedence, keeping one running result, one
// pending operator and its left operand. Stops before a ',', ')' or ';', at
// the end of the input, or at the first reported error.
Value evaluate(Compiler& compiler);
// The same, with the result built in the caller's value (which is first
// made None): an argument is evaluated straight into its place in the list.
void evaluateInto(Compiler& compiler, Value& result);

// The '=' step: assigns the next evaluation to the last identifier read in
// the current statement; result is the value assigned (None on failure).
void assign(Compiler& compiler, Value& result);
