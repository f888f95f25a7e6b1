#pragma once

#include "core/Value.h"

class Compiler;

// Runs one pass: takes tokens from the compiler and acts on each at once,
// strictly left to right with no precedence, keeping one running result, one
// pending operator and its left operand. Stops before a ',', ')' or ';', at
// the end of the input, or at the first reported error.
Value evaluate(Compiler& compiler);

// The '=' step: assigns the next evaluation to the last identifier read in
// the current statement.
Value assign(Compiler& compiler);
