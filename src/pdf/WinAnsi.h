#pragma once

#include <cstdint>

#include "core/String.h"

// Scripts are UTF-8 on this platform while the document's fonts use the
// single-byte Windows-1252 (WinAnsi) encoding. These helpers translate a text
// right where it is handed to the PDF library or measured.

// Each well-formed UTF-8 multi-byte sequence becomes its Windows-1252 byte,
// or '?' when Windows-1252 has no such character; every other byte is kept,
// so Windows-1252 and ASCII texts pass unchanged.
String utf8ToWinAnsi(const String& text);

// The text in the fonts' encoding: the text itself when it is plain ASCII
// (no copy), else its conversion, kept in storage.
const String& inWinAnsi(const String& text, String& storage);

// The number of bytes of the character that starts at bytes[0]: the length
// of a well-formed UTF-8 sequence, otherwise 1.
std::uint32_t characterLength(const char* bytes, std::uint32_t available);
