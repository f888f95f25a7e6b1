#pragma once

#include <hpdf.h>

#include <vector>

// libharu finds a character's glyph in a TrueType font by walking the
// font's 16-bit character map segment by segment, and the font's UTF-8 form
// asks it for every one of the 65,536 codes when it is made. For a CJK font
// of thousands of segments that is most of the time a document takes, once
// in every document. These two calls let a process pay it once per font
// file: the glyphs of all codes, as libharu's own lookup gives them, are
// put back into a document's copy of the font as a map of one segment whose
// glyph array holds them all, where the same lookup takes one step and gives
// the same glyph for every code.

// libharu's glyph for each code 0 to 65535 in the font as loaded; empty when
// its map is not one that the lookup walks (format 4 with segments).
std::vector<HPDF_UINT16> glyphsOfAllCodes(HPDF_FontDef font);

// Replaces the font's character map by the one-segment form of glyphs (as
// glyphsOfAllCodes gave them for a font loaded from the same bytes); false,
// with the map left as it was, when it cannot (libharu's memory ran out:
// its error is set, for the caller to settle).
bool useGlyphTable(HPDF_FontDef font, const std::vector<HPDF_UINT16>& glyphs);
