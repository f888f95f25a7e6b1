#include "pdf/GlyphText.h"

#include <hpdf_doc.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_pages.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "pdf/FontSet.h"
#include "pdf/ToUnicodeMap.h"
#include "text/UnicodeText.h"

namespace {

void appendNumber(std::string& out, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::abs(value) < 0.0005 ? 0.0 : value);
    std::string number(text);
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    out += number;
}

void appendGlyph(std::string& out, std::uint32_t glyph) {
    char text[8];
    std::snprintf(text, sizeof text, "<%04X>", static_cast<unsigned>(glyph & 0xFFFF));
    out += text;
}

}  // namespace

HPDF_Font makeGlyphForm(HPDF_Doc document, HPDF_FontDef definition) {
    HPDF_Encoder encoder = HPDF_GetEncoder(document, "UTF-8");
    if (!encoder) return nullptr;
    HPDF_Font form = HPDF_Type0Font_New(document->mmgr, definition, encoder, document->xref);
    if (!form) return nullptr;
    if (document->compression_mode & HPDF_COMP_METADATA) form->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    auto* attr = static_cast<HPDF_FontAttr>(form->attr);
    // Codes are glyph numbers; the map libharu made (characters to glyphs)
    // is emptied, as nothing refers to it any more.
    if (HPDF_Dict_AddName(attr->descendant_font, "CIDToGIDMap", "Identity") != HPDF_OK) return nullptr;
    if (attr->map_stream && attr->map_stream->stream) HPDF_MemStream_FreeData(attr->map_stream->stream);
    return form;
}

HPDF_STATUS showGlyphs(HPDF_Doc document, HPDF_Page page, LoadedFont& font, std::span<const ShapedGlyph> glyphs,
                       std::span<const std::uint32_t> line, double size, std::span<const double> extra) {
    ShapingFont& shaping = *font.file->shaping;
    auto* definition = static_cast<HPDF_FontAttr>(font.glyphForm->attr)->fontdef;
    auto* embedded = static_cast<HPDF_TTFontDefAttr>(definition->attr);
    const double scale = 1000.0 / shaping.unitsPerEm();  // thousandths of the size per font unit
    std::vector<std::uint32_t> parts;
    std::string out;
    // Pens in thousandths of the size from the line start: where the reader
    // will be (from the widths written) and where the glyph is to go.
    double reader = 0;
    double wanted = 0;
    bool open = false;
    const auto openArray = [&] {
        if (!open) out += '[';
        open = true;
    };
    const auto closeArray = [&] {
        if (open) out += "] TJ\n";
        open = false;
    };
    bool marked = false;
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t clusterEnd = i + 1;
        while (clusterEnd < glyphs.size() && glyphs[clusterEnd].first == glyphs[i].first &&
               glyphs[clusterEnd].last == glyphs[i].last)
            ++clusterEnd;
        std::u16string clusterText;
        for (std::uint32_t c = glyphs[i].first; c < glyphs[i].last && c < line.size(); ++c)
            appendUtf16(clusterText, line[c]);
        const bool several = clusterEnd - i > 1;
        const bool actualText = several && !glyphs[i].rightToLeft && !clusterText.empty();
        if (actualText) {
            closeArray();
            out += "/Span <</ActualText <FEFF";
            for (const char16_t unit : clusterText) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
                out += hex;
            }
            out += ">>> BDC\n";
            marked = true;
        }
        for (std::size_t k = i; k < clusterEnd; ++k) {
            const ShapedGlyph& g = glyphs[k];
            // What the glyph stands for: its cluster's text when it is the
            // cluster's only glyph, else the cluster's character whose own
            // glyph it is, if any. The first text a glyph is given stays.
            std::u16string text;
            if (!several) {
                text = clusterText;
            } else {
                for (std::uint32_t c = g.first; c < g.last && c < line.size(); ++c)
                    if (shaping.glyphOf(line[c]) == g.glyph) {
                        appendUtf16(text, line[c]);
                        break;
                    }
            }
            auto [entry, added] = font.glyphText.emplace(g.glyph, text);
            if (!added && entry->second.empty()) entry->second = text;
            if (added) {  // a glyph drawn before is embedded already
                parts.clear();
                font.file->font->addWithParts(g.glyph, parts);
                for (const std::uint32_t part : parts)
                    if (part < embedded->num_glyphs) embedded->glyph_tbl.flgs[part] = 1;
            }

            const double at = wanted + g.xOffset * scale;
            if (g.yOffset != 0) {
                // Raised or lowered (a mark): the line start moves to the
                // glyph and back, and the reader's pen is then at the start.
                closeArray();
                const double dx = at * size / 1000;
                const double dy = g.yOffset * scale * size / 1000;
                appendNumber(out, dx);
                out += ' ';
                appendNumber(out, dy);
                out += " Td [";
                appendGlyph(out, g.glyph);
                out += "] TJ\n";
                appendNumber(out, -dx);
                out += ' ';
                appendNumber(out, -dy);
                out += " Td\n";
                reader = 0;
            } else {
                openArray();
                if (std::abs(reader - at) >= 0.0005) appendNumber(out, reader - at);
                appendGlyph(out, g.glyph);
                reader = at + shaping.advanceOf(g.glyph) * scale;
            }
            wanted += g.advance * scale;
            if (k < extra.size()) wanted += extra[k] * 1000 / size;
        }
        if (actualText) {
            closeArray();
            out += "EMC\n";
        }
        i = clusterEnd;
    }
    closeArray();
    // Marked text with its actual text is of PDF 1.5.
    if (marked && document->pdf_version < HPDF_VER_15) document->pdf_version = HPDF_VER_15;
    return HPDF_Stream_Write(static_cast<HPDF_PageAttr>(page->attr)->stream,
                             reinterpret_cast<const HPDF_BYTE*>(out.data()), static_cast<HPDF_UINT>(out.size()));
}

HPDF_STATUS finishGlyphForm(HPDF_Font form, const ShapingFont& shaping,
                            const std::map<std::uint32_t, std::u16string>& glyphText) {
    auto* attr = static_cast<HPDF_FontAttr>(form->attr);
    // The widths of the glyphs drawn, runs of consecutive glyphs together,
    // as exact as the font's units give them (libharu's own are truncated).
    HPDF_Array widths = HPDF_Array_New(form->mmgr);
    if (!widths) return HPDF_FAILD_TO_ALLOC_MEM;
    HPDF_Array run = nullptr;
    std::int64_t previous = -2;
    const double scale = 1000.0 / shaping.unitsPerEm();
    for (const auto& entry : glyphText) {
        const std::uint32_t glyph = entry.first;
        if (static_cast<std::int64_t>(glyph) != previous + 1) {
            if (HPDF_Array_AddNumber(widths, static_cast<HPDF_INT32>(glyph)) != HPDF_OK) return HPDF_Error_GetCode(form->error);
            run = HPDF_Array_New(form->mmgr);
            if (!run || HPDF_Array_Add(widths, run) != HPDF_OK) return HPDF_FAILD_TO_ALLOC_MEM;
        }
        const double width = std::round(shaping.advanceOf(glyph) * scale * 1000) / 1000;
        if (HPDF_Array_AddReal(run, static_cast<HPDF_REAL>(width)) != HPDF_OK) return HPDF_Error_GetCode(form->error);
        previous = glyph;
    }
    HPDF_STATUS status = HPDF_Dict_Add(attr->descendant_font, "W", widths);
    if (status != HPDF_OK) return status;
    return replaceToUnicode(form, toUnicodeMap(glyphText)) ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM;
}
