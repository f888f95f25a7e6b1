/*
 * Walks a TrueType file's table directory and then its tables, answering false at the first number
 * that fails a test. Reader does not check bounds when it reads, so the order of the tests
 * matters: each range is established by has() or a table length before values are read from it.
 * The character map comes late because its lookup, glyphOf, depends on the segment tests made just
 * before it.
 */
#include "pdf/TrueTypeCheck.h"

#include <cstdint>
#include <optional>

namespace {

struct Table {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // Positions come from 32-bit fields plus small steps, so this 64-bit sum cannot wrap round.
    bool has(std::uint64_t at, std::uint64_t count) const { return at + count <= bytes_.size(); }
    std::uint16_t u16(std::uint64_t at) const {
        // The high byte comes first: 0x01 0x02 reads as 0x0102.
        return static_cast<std::uint16_t>(byte(at) << 8 | byte(at + 1));
    }
    std::int16_t s16(std::uint64_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2);
    }
    std::string_view tag(std::uint64_t at) const { return bytes_.substr(at, 4); }

private:
    unsigned byte(std::uint64_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    std::string_view bytes_;
};

// libharu keeps the first directory entry of a tag.
std::optional<Table> findTable(const Reader& r, std::uint16_t numTables, std::string_view tag) {
    for (std::uint32_t i = 0; i < numTables; ++i) {
        // A 12-byte header is followed by 16-byte entries, so entry 2 starts at byte 44.
        const std::uint64_t entry = 12 + 16ull * i;
        if (r.tag(entry) == tag) return Table{r.u32(entry + 8), r.u32(entry + 12)};
    }
    return std::nullopt;
}

// The segment arrays lie back to back, with two spare bytes after the end codes. With two
// segments, end codes start at byte 14 of the subtable, start codes at 20, deltas at 24, range
// offsets at 28 and glyph ids at 32.
struct Cmap4 {
    std::uint64_t start = 0;  // the subtable's first byte in the file
    std::uint32_t segCount = 0;
    std::int64_t glyphIdCount = 0;
};

std::uint64_t endCountAt(const Cmap4& c, std::uint32_t i) { return c.start + 14 + 2ull * i; }
std::uint64_t startCountAt(const Cmap4& c, std::uint32_t i) { return c.start + 16 + 2ull * c.segCount + 2ull * i; }
std::uint64_t deltaAt(const Cmap4& c, std::uint32_t i) { return c.start + 16 + 4ull * c.segCount + 2ull * i; }
std::uint64_t rangeOffsetAt(const Cmap4& c, std::uint32_t i) { return c.start + 16 + 6ull * c.segCount + 2ull * i; }
std::uint64_t glyphIdAt(const Cmap4& c, std::uint64_t i) { return c.start + 16 + 8ull * c.segCount + 2 * i; }

// The glyph libharu's lookup finds for a character, as it computes it.
std::uint32_t glyphOf(const Reader& r, const Cmap4& c, std::uint16_t unicode) {
    // The last segment must end at 0xFFFF; otherwise i could reach segCount and the reads below
    // would leave the arrays.
    std::uint32_t i = 0;
    while (i < c.segCount && unicode > r.u16(endCountAt(c, i))) ++i;
    if (r.u16(startCountAt(c, i)) > unicode) return 0;
    const std::uint16_t rangeOffset = r.u16(rangeOffsetAt(c, i));
    // The sum wraps at 16 bits; character 65 with delta -36 gives glyph 29.
    if (rangeOffset == 0) return static_cast<std::uint16_t>(unicode + r.s16(deltaAt(c, i)));
    // The range offset counts bytes from its own entry, so the entries from there to the array's
    // end are taken off. With three segments, i = 1, offset 8 and a character 2 past the start,
    // the index is 4 + 2 - 2 = 4. A negative result wraps to a huge number, which the next test
    // turns into glyph 0.
    const auto index = static_cast<std::uint32_t>(rangeOffset / 2 + (unicode - r.u16(startCountAt(c, i))) -
                                                  (c.segCount - i));
    if (index > c.glyphIdCount) return 0;
    return static_cast<std::uint16_t>(r.u16(glyphIdAt(c, index)) + r.s16(deltaAt(c, i)));
}

}  // namespace

bool isSafeTrueType(std::string_view file) {
    const Reader r(file);
    if (!r.has(0, 12)) return false;
    const std::uint16_t numTables = r.u16(4);
    if (numTables == 0 || numTables > 300 || !r.has(12, 16ull * numTables)) return false;
    for (std::uint32_t i = 0; i < numTables; ++i) {
        const std::uint64_t entry = 12 + 16ull * i;
        // Once every entry fits in the file, the tests below need only compare positions with a
        // table's own length.
        if (!r.has(r.u32(entry + 8), r.u32(entry + 12))) return false;
    }
    const auto head = findTable(r, numTables, "head");
    const auto maxp = findTable(r, numTables, "maxp");
    const auto hhea = findTable(r, numTables, "hhea");
    const auto hmtx = findTable(r, numTables, "hmtx");
    const auto loca = findTable(r, numTables, "loca");
    const auto glyf = findTable(r, numTables, "glyf");
    const auto cmap = findTable(r, numTables, "cmap");
    const auto name = findTable(r, numTables, "name");
    const auto os2 = findTable(r, numTables, "OS/2");
    if (!head || !maxp || !hhea || !hmtx || !loca || !glyf || !cmap || !name || !os2) return false;

    // Sizes libharu divides by and counts it allocates arrays with.
    if (head->length < 54 || maxp->length < 6 || hhea->length < 36 || os2->length < 2) return false;
    if (os2->length < (r.u16(os2->offset) > 0 ? 86u : 42u)) return false;
    if (r.u16(head->offset + 18) == 0) return false;  // units per em
    const std::int16_t locaFormat = r.s16(head->offset + 50);
    if (locaFormat != 0 && locaFormat != 1) return false;
    const std::uint32_t numGlyphs = r.u16(maxp->offset + 4);
    const std::uint32_t numMetrics = r.u16(hhea->offset + 34);
    if (numGlyphs == 0 || numMetrics == 0 || numMetrics > numGlyphs) return false;
    // Full metrics take 4 bytes and each remaining glyph 2: 100 glyphs with 60 metrics need 240 +
    // 80 = 320. The test above keeps the subtraction from going below zero.
    if (hmtx->length < 4ull * numMetrics + 2ull * (numGlyphs - numMetrics)) return false;

    // Glyph offsets: in order and inside the glyph table.
    const std::uint32_t locaStep = locaFormat == 0 ? 2 : 4;
    // There is one entry more than there are glyphs, to mark where the last glyph ends.
    if (loca->length < static_cast<std::uint64_t>(numGlyphs + 1) * locaStep) return false;
    std::uint64_t previous = 0;
    for (std::uint32_t g = 0; g <= numGlyphs; ++g) {
        const std::uint64_t at = loca->offset + static_cast<std::uint64_t>(g) * locaStep;
        // The short format stores half the offset, so 50 means byte 100. Equal neighbours are
        // accepted, as for an empty glyph.
        const std::uint64_t offset = locaFormat == 0 ? 2ull * r.u16(at) : r.u32(at);
        if (offset < previous || offset > glyf->length) return false;
        previous = offset;
    }

    // The Unicode character map libharu picks: the first (3, 1) subtable of format 4.
    if (cmap->length < 4 || r.u16(cmap->offset) != 0) return false;
    const std::uint16_t subtables = r.u16(cmap->offset + 2);
    if (cmap->length < 4 + 8ull * subtables) return false;
    std::optional<Cmap4> unicodeMap;
    for (std::uint32_t i = 0; i < subtables && !unicodeMap; ++i) {
        const std::uint64_t record = cmap->offset + 4 + 8ull * i;
        const std::uint64_t start = cmap->offset + static_cast<std::uint64_t>(r.u32(record + 4));
        // This comes before the match, so a bad offset in any record up to the chosen one refuses
        // the file; later records are not looked at.
        if (start + 2 > static_cast<std::uint64_t>(cmap->offset) + cmap->length) return false;
        if (r.u16(record) == 3 && r.u16(record + 2) == 1 && r.u16(start) == 4) unicodeMap = Cmap4{start, 0, 0};
    }
    if (!unicodeMap) return false;
    Cmap4& c = *unicodeMap;
    if (!r.has(c.start, 16)) return false;
    const std::uint16_t subtableLength = r.u16(c.start + 2);
    const std::uint16_t segCountX2 = r.u16(c.start + 6);
    if (segCountX2 == 0 || segCountX2 % 2 != 0) return false;
    c.segCount = segCountX2 / 2u;
    const std::uint64_t fixedPart = 16 + 8ull * c.segCount;
    if (subtableLength < fixedPart || c.start + subtableLength > static_cast<std::uint64_t>(cmap->offset) + cmap->length)
        return false;
    // What follows the fixed arrays is glyph ids: length 60 with four segments leaves 60 - 48 = 12
    // bytes, or 6 ids.
    c.glyphIdCount = (static_cast<std::int64_t>(subtableLength) - static_cast<std::int64_t>(fixedPart)) / 2;
    // The lookup stops at the first segment that ends at or after the
    // character; the last must end at U+FFFF so that one always does.
    if (r.u16(endCountAt(c, c.segCount - 1)) != 0xFFFF) return false;
    for (std::uint32_t i = 0; i < c.segCount; ++i) {
        const std::uint16_t rangeOffset = r.u16(rangeOffsetAt(c, i));
        const std::uint16_t first = r.u16(startCountAt(c, i));
        const std::uint16_t last = r.u16(endCountAt(c, i));
        if (rangeOffset == 0 || first > last) continue;
        // libharu reads glyph id number `index` whenever index <= count: keep every index below count.
        const std::int64_t lowest = rangeOffset / 2 - static_cast<std::int64_t>(c.segCount - i);
        const std::int64_t highest = lowest + (last - first);
        // A span wholly below 0 or wholly above the count gives glyph 0 in the lookup without
        // reading an id, so it passes. With a count of 5, a span of 0 to 4 passes and 0 to 5 is
        // refused.
        if (highest >= 0 && highest >= c.glyphIdCount && lowest <= c.glyphIdCount) return false;
    }
    // The cap and x heights are read from the glyphs of H and x without a range check.
    for (const std::uint16_t letter : {std::uint16_t{'H'}, std::uint16_t{'x'}})
        if (glyphOf(r, c, letter) > numGlyphs) return false;

    // The 6-byte header is tested before the record count in it is used; ten records need 126
    // bytes.
    if (name->length < 6 || name->length < 6 + 12ull * r.u16(name->offset + 2)) return false;
    return true;
}
