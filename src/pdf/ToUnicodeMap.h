#pragma once

#include <hpdf.h>

#include <cstdint>
#include <map>
#include <string>

// A ToUnicode map: each two-byte code to the text it stands for (UTF-16,
// one character or several, as a ligature or a conjunct stands for
// several); codes mapped to "" are left out.
std::string toUnicodeMap(const std::map<std::uint32_t, std::u16string>& text);

// Puts a map in a font's ToUnicode stream in place of what libharu wrote
// there (libharu 2.3.0 writes a copy of its encoding CMap, codes to CIDs,
// which is no ToUnicode map). False when the font has no such stream.
bool replaceToUnicode(HPDF_Font font, const std::string& map);
