/*
 * Copies a TrueType font's character map into a flat table of one glyph per 16-bit code, then
 * makes libharu look glyphs up in it directly instead of searching segments. glyphsOfAllCodes asks
 * libharu for each answer, and useGlyphTable writes those answers into a font definition's map.
 * The table has to come from the same font face, since nothing here compares the two.
 */
#include "pdf/GlyphLookup.h"

#include <hpdf_fontdef.h>
#include <hpdf_mmgr.h>

#include <cstring>

namespace {

constexpr unsigned codes = 65536;

// The result points into the font's own attributes, so writing through it changes the font.
HPDF_TTF_CmapRange* characterMap(HPDF_FontDef font) {
    if (!font || font->type != HPDF_FONTDEF_TYPE_TRUETYPE || !font->attr) return nullptr;
    HPDF_TTF_CmapRange& map = static_cast<HPDF_TTFontDefAttr>(font->attr)->cmap;
    if (map.format != 4 || map.seg_count_x2 == 0) return nullptr;
    return &map;
}

}  // namespace

std::vector<HPDF_UINT16> glyphsOfAllCodes(HPDF_FontDef font) {
    // The empty result fails the size test in useGlyphTable, which then leaves its font untouched.
    if (!characterMap(font)) return {};
    std::vector<HPDF_UINT16> glyphs(codes);
    // The counter is wider than 16 bits: an HPDF_UINT16 would wrap from 65535 to 0 and never end
    // the loop.
    for (unsigned code = 0; code < codes; ++code)
        glyphs[code] = HPDF_TTFontDef_GetGlyphid(font, static_cast<HPDF_UINT16>(code));
    return glyphs;
}

bool useGlyphTable(HPDF_FontDef font, const std::vector<HPDF_UINT16>& glyphs) {
    HPDF_TTF_CmapRange* map = characterMap(font);
    if (!map || glyphs.size() != codes) return false;
    // One segment, 0 to 0xFFFF, whose range offset leads the lookup to
    // glyph_id_array[code]: libharu takes index = offset / 2 + (code -
    // start) - (segments - segment) = 1 + code - 1, and adds delta 0.
    // Allocated from the font's own memory manager, which frees them with it.
    HPDF_MMgr memory = font->mmgr;
    const auto take = [&](std::size_t count) {
        return static_cast<HPDF_UINT16*>(HPDF_GetMem(memory, static_cast<HPDF_UINT>(count * sizeof(HPDF_UINT16))));
    };
    // All five arrays are obtained before the old ones are freed, so a failed allocation leaves
    // the font's map usable.
    HPDF_UINT16* end = take(1);
    HPDF_UINT16* start = take(1);
    HPDF_UINT16* delta = take(1);
    HPDF_UINT16* rangeOffset = take(1);
    HPDF_UINT16* array = take(codes);
    if (!end || !start || !delta || !rangeOffset || !array) {
        for (HPDF_UINT16* p : {end, start, delta, rangeOffset, array})
            if (p) HPDF_FreeMem(memory, p);
        return false;
    }
    *end = 0xFFFF;
    *start = 0;
    *delta = 0;
    *rangeOffset = 2;
    std::memcpy(array, glyphs.data(), codes * sizeof(HPDF_UINT16));
    for (void* old : {static_cast<void*>(map->end_count), static_cast<void*>(map->start_count),
                      static_cast<void*>(map->id_delta), static_cast<void*>(map->id_range_offset),
                      static_cast<void*>(map->glyph_id_array)})
        if (old) HPDF_FreeMem(memory, old);
    // This field holds twice the number of segments, so 2 means one.
    map->seg_count_x2 = 2;
    map->end_count = end;
    map->start_count = start;
    map->id_delta = reinterpret_cast<HPDF_INT16*>(delta);
    map->id_range_offset = rangeOffset;
    map->glyph_id_array = array;
    // Code 0xFFFF gives index 1 + 65535 - 1 = 65535, the last entry.
    map->glyph_id_array_count = codes;
    return true;
}
