#include <gtest/gtest.h>

#include <hpdf.h>

#include <vector>

#include "pdf/GlyphLookup.h"

namespace {

struct Document {
    Document() : doc(HPDF_New(nullptr, nullptr)) {}
    ~Document() { HPDF_Free(doc); }
    HPDF_FontDef load(const char* path) {
        const char* name = HPDF_LoadTTFontFromFile(doc, path, HPDF_TRUE);
        return name ? HPDF_GetFontDef(doc, name) : nullptr;
    }
    HPDF_Doc doc;
};

// A font's glyph table, put into another document's copy of the font, must
// make libharu's own lookup give the same glyph for every 16-bit code as the
// copy that keeps the font's map (a code that the font lacks gives 0 both ways).
TEST(GlyphLookup, EveryCodeFindsTheGlyphOfTheFontsOwnMap) {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"}) {
        SCOPED_TRACE(path);
        Document first, reference, second;
        HPDF_FontDef original = first.load(path);
        ASSERT_NE(original, nullptr);
        const std::vector<HPDF_UINT16> glyphs = glyphsOfAllCodes(original);
        ASSERT_EQ(glyphs.size(), 65536u);
        HPDF_FontDef kept = reference.load(path);
        HPDF_FontDef changed = second.load(path);
        ASSERT_TRUE(useGlyphTable(changed, glyphs));
        unsigned differing = 0, found = 0;
        for (unsigned code = 0; code < 65536; ++code) {
            const HPDF_UINT16 expected = HPDF_TTFontDef_GetGlyphid(kept, static_cast<HPDF_UINT16>(code));
            differing += HPDF_TTFontDef_GetGlyphid(changed, static_cast<HPDF_UINT16>(code)) != expected;
            found += expected != 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(found, 3000u);
        EXPECT_EQ(HPDF_GetError(second.doc), HPDF_OK);
    }
}

TEST(GlyphLookup, TablesOfTheWrongSizeAreRefused) {
    Document document;
    HPDF_FontDef font = document.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(font, nullptr);
    const HPDF_UINT16 before = HPDF_TTFontDef_GetGlyphid(font, 'A');
    EXPECT_FALSE(useGlyphTable(font, std::vector<HPDF_UINT16>(100, 7)));
    EXPECT_FALSE(useGlyphTable(nullptr, std::vector<HPDF_UINT16>(65536, 7)));
    EXPECT_EQ(HPDF_TTFontDef_GetGlyphid(font, 'A'), before);
    EXPECT_TRUE(glyphsOfAllCodes(nullptr).empty());
}

}  // namespace
