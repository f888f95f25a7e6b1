#pragma once

// Fixed limits and texts of the compiler, each with the reason it exists.
namespace limits {

// The version shown in the banner and written to the run log is
// `versionText` in app/Version.h, which CMake writes from project().

// An INCLUDE refuses to run once this many files are on the include stack
// (the main file plus 20 nested inclusions), which also stops a file that
// includes itself.
inline constexpr int maxIncludeFiles = 20;

// Parentheses, argument lists and chained assignments recurse; beyond this
// depth a script is refused instead of exhausting the stack.
inline constexpr int maxNestingDepth = 1000;

}  // namespace limits
