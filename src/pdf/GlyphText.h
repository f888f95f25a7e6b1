#pragma once

#include <hpdf.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "text/Shaping.h"

struct LoadedFont;

// Shaped text goes to the page as glyph numbers: libharu's fonts take only
// characters, and a shaped glyph (a conjunct, a joining form, a ligature)
// often stands for no character of its own. So each TrueType font that
// prints such text gets a glyph form: a second Type0 font object on
// libharu's copy of the font, sharing its embedded file, whose codes are
// glyph numbers (CIDToGIDMap Identity). Its widths and its ToUnicode map
// (each glyph drawn to the text it stands for) are written at the save,
// from the glyphs the document drew.

// Makes the glyph form of a TrueType font definition; null when libharu
// refuses it.
HPDF_Font makeGlyphForm(HPDF_Doc document, HPDF_FontDef definition);

// Writes the glyphs of a shaped line with the glyph form, set on the page
// at the size, from the line start already set in the text object; each
// glyph lands where HarfBuzz put it. extra, when not empty, is space in
// points added after each glyph. A cluster of several glyphs in
// left-to-right text is marked with the text it stands for, so that
// readers extract it in logical order. Every glyph drawn (and every glyph
// it is made of) is embedded.
HPDF_STATUS showGlyphs(HPDF_Doc document, HPDF_Page page, LoadedFont& font, std::span<const ShapedGlyph> glyphs,
                       std::span<const std::uint32_t> line, double size, std::span<const double> extra);

// Writes a glyph form's widths and ToUnicode map for the glyphs drawn.
HPDF_STATUS finishGlyphForm(HPDF_Font form, const ShapingFont& shaping,
                            const std::map<std::uint32_t, std::u16string>& glyphText);
