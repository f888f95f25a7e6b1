#pragma once

#include "core/String.h"

// Red, green and blue from 0 to 1.
struct ColorComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// Reads a hexadecimal colour of three (#F80) or six (#FF8800) digits; false
// for any other length. Characters that are no digit are never rejected.
bool colorComponents(const String& text, ColorComponents& out);
