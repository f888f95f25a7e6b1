#include "pdf/StandardFontFiles.h"

#include <hpdf_fontdef.h>
#include <hpdf_objects.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct StandardFontFile {
    std::string_view baseFont;
    const char* file;  // in the folder below, as .afm and .t1
};

constexpr const char* folder = "/usr/share/fonts/type1/urw-base35/";

constexpr std::array<StandardFontFile, 14> files = {{
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Times-Roman", "NimbusRoman-Regular"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Symbol", "StandardSymbolsPS"},
    {"ZapfDingbats", "D050000L"},
}};

// libharu finds a glyph's width by the character its AFM name stands for,
// through a table of glyph names that lacks the "uniXXXX" names URW gives
// some glyphs (uni00A0 no-break space, uni00AD soft hyphen), so they would
// measure 0 where the font draws them; and it gives every glyph of a font
// with its own encoding (Symbol, Dingbats) no character, so all would
// measure 0 and print nothing. Each glyph is given its character here: the
// code the AFM gives it in a font of its own encoding, else the one its
// uniXXXX name says, in the order of the AFM's character metrics, which is
// the order libharu keeps them in.
void mendCharacters(HPDF_FontDef definition, const std::string& afmPath) {
    auto* attr = static_cast<HPDF_Type1FontDefAttr>(definition->attr);
    const bool ownEncoding = std::string_view(attr->encoding_scheme) == "FontSpecific";
    std::ifstream afm(afmPath);
    std::string line;
    HPDF_UINT index = 0;
    while (std::getline(afm, line) && index < attr->widths_count) {
        if (line.rfind("C ", 0) != 0) continue;
        const int code = std::atoi(line.c_str() + 2);
        const std::size_t at = line.find("; N ");
        unsigned named = 0;
        if (ownEncoding && code >= 0)
            attr->widths[index].unicode = static_cast<HPDF_UNICODE>(code);
        else if (at != std::string::npos && std::sscanf(line.c_str() + at, "; N uni%4X", &named) == 1)
            attr->widths[index].unicode = static_cast<HPDF_UNICODE>(named);
        ++index;
    }
}

}  // namespace

bool isStandardFont(std::string_view baseFont) {
    for (const StandardFontFile& f : files)
        if (f.baseFont == baseFont) return true;
    return false;
}

std::string loadStandardFontFile(HPDF_Doc document, std::string_view baseFont) {
    for (const StandardFontFile& f : files) {
        if (f.baseFont != baseFont) continue;
        const std::string afm = std::string(folder) + f.file + ".afm";
        const std::string program = std::string(folder) + f.file + ".t1";
        const char* name = HPDF_LoadType1FontFromFile(document, afm.c_str(), program.c_str());
        if (!name) return "";
        HPDF_FontDef definition = HPDF_GetFontDef(document, name);
        if (!definition) return "";
        mendCharacters(definition, afm);
        // Lines are placed by the font's box, ascent, descent and cap height
        // (paragraphs, multi-line TEXT): the standard font's own numbers
        // keep every line where it is without the font embedded. (The URW
        // files say 0 for ascent and descent.)
        if (HPDF_FontDef standard = HPDF_GetFontDef(document, std::string(baseFont).c_str())) {
            definition->font_bbox = standard->font_bbox;
            definition->ascent = standard->ascent;
            definition->descent = standard->descent;
            definition->cap_height = standard->cap_height;
            definition->x_height = standard->x_height;
        }
        // (libharu embeds the program as it is, uncompressed: its encrypted
        // part, nearly all of it, would not shrink.)
        return name;
    }
    return "";
}
