/*
 * Builds the CMap program that tells a PDF reader which text each two-byte code stands for, and
 * puts it in a font's stream. The program is completed in memory first. The replacing step only
 * refills a stream the font already has, so that stream must exist before the call.
 */
#include "pdf/ToUnicodeMap.h"

#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstdio>
#include <string>

std::string toUnicodeMap(const std::map<std::uint32_t, std::u16string>& text) {
    std::string map =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Blocks of at most 100 entries, as the format allows.
    std::string entries;
    int count = 0;
    // A block's count precedes its entries in the output, so the entries wait until it is known:
    // 250 usable codes give blocks of 100, 100 and 50.
    const auto flush = [&] {
        if (count == 0) return;
        map += std::to_string(count) + " beginbfchar\n" + entries + "endbfchar\n";
        entries.clear();
        count = 0;
    };
    for (const auto& [code, units] : text) {
        if (units.empty() || code > 0xFFFF) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%04X>", static_cast<unsigned>(code));
        entries += hex;
        entries += " <";
        for (const char16_t unit : units) {
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
            entries += hex;
        }
        entries += ">\n";
        if (++count == 100) flush();
    }
    flush();
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

bool replaceToUnicode(HPDF_Font font, const std::string& map) {
    if (!font) return false;
    auto* stream = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
    if (!stream || !stream->stream) return false;
    // Writing appends, so the old data must go first; if the write then fails, the old map is
    // already lost.
    HPDF_MemStream_FreeData(stream->stream);
    return HPDF_Stream_Write(stream->stream, reinterpret_cast<const HPDF_BYTE*>(map.data()),
                             static_cast<HPDF_UINT>(map.size())) == HPDF_OK;
}
