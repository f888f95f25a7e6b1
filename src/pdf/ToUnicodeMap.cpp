#include "pdf/ToUnicodeMap.h"

#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstdio>
#include <string>

namespace {

// The CMap: every two-byte code but the surrogates (which are no characters)
// to itself, as ranges that vary only in their last byte, at most 100 to a
// block.
std::string identityMap() {
    std::string ranges;
    int count = 0;
    std::string map =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const auto flush = [&] {
        if (count == 0) return;
        map += std::to_string(count) + " beginbfrange\n" + ranges + "endbfrange\n";
        ranges.clear();
        count = 0;
    };
    for (int high = 0; high < 256; ++high) {
        if (high >= 0xD8 && high <= 0xDF) continue;
        char line[32];
        std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
        ranges += line;
        if (++count == 100) flush();
    }
    flush();
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

}  // namespace

bool setIdentityToUnicode(HPDF_Font font) {
    if (!font) return false;
    auto* stream = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
    if (!stream || !stream->stream) return false;
    static const std::string map = identityMap();
    HPDF_MemStream_FreeData(stream->stream);
    return HPDF_Stream_Write(stream->stream, reinterpret_cast<const HPDF_BYTE*>(map.data()),
                             static_cast<HPDF_UINT>(map.size())) == HPDF_OK;
}
