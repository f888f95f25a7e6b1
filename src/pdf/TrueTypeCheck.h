#pragma once

#include <string_view>

// libharu 2.3.0 trusts the tables of a TrueType file: a damaged file can make
// it write past its buffers or divide by zero. This check reads the same
// tables the way libharu does and refuses any file whose numbers would take
// libharu out of bounds, so that such a file fails to load like any other.
bool isSafeTrueType(std::string_view file);
