#include "pdf/TrueTypeFont.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

struct Table {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool has(std::uint64_t at, std::uint64_t count) const { return at + count <= bytes_.size(); }
    std::uint16_t u16(std::uint64_t at) const {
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

// libharu keeps the first directory entry of a tag. The table directory
// starts at directory (0 in a font file; a face's offset in a collection).
std::optional<Table> findTable(const Reader& r, std::uint64_t directory, std::uint16_t numTables,
                               std::string_view tag) {
    for (std::uint32_t i = 0; i < numTables; ++i) {
        const std::uint64_t entry = directory + 12 + 16ull * i;
        if (r.tag(entry) == tag) return Table{r.u32(entry + 8), r.u32(entry + 12)};
    }
    return std::nullopt;
}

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

struct TrueTypeFontTables {
    std::uint32_t numGlyphs = 0;
    bool longOffsets = false;
    std::uint32_t locaOffset = 0;
    std::uint32_t glyfOffset = 0;
    std::uint32_t glyfLength = 0;
    Cmap4 cmap;
};

// The glyph of a character within segment i, as libharu computes it.
std::uint32_t glyphInSegment(const Reader& r, const Cmap4& c, std::uint32_t i, std::uint16_t unicode) {
    const std::uint16_t rangeOffset = r.u16(rangeOffsetAt(c, i));
    if (rangeOffset == 0) return static_cast<std::uint16_t>(unicode + r.s16(deltaAt(c, i)));
    const auto index = static_cast<std::uint32_t>(rangeOffset / 2 + (unicode - r.u16(startCountAt(c, i))) -
                                                  (c.segCount - i));
    if (index > c.glyphIdCount) return 0;
    return static_cast<std::uint16_t>(r.u16(glyphIdAt(c, index)) + r.s16(deltaAt(c, i)));
}

// The glyph libharu's lookup finds for a character, as it computes it.
std::uint32_t glyphOf(const Reader& r, const Cmap4& c, std::uint16_t unicode) {
    std::uint32_t i = 0;
    while (i < c.segCount && unicode > r.u16(endCountAt(c, i))) ++i;
    if (r.u16(startCountAt(c, i)) > unicode) return 0;
    return glyphInSegment(r, c, i, unicode);
}

// Checks the tables libharu reads of the face whose table directory starts
// at directory and keeps what the lookups need in font; false when libharu
// could not read the file safely.
bool checkTables(std::string_view file, std::uint64_t directory, TrueTypeFontTables& font) {
    const Reader r(file);
    if (!r.has(directory, 12)) return false;
    const std::uint16_t numTables = r.u16(directory + 4);
    if (numTables == 0 || numTables > 300 || !r.has(directory + 12, 16ull * numTables)) return false;
    for (std::uint32_t i = 0; i < numTables; ++i) {
        const std::uint64_t entry = directory + 12 + 16ull * i;
        if (!r.has(r.u32(entry + 8), r.u32(entry + 12))) return false;
    }
    const auto findTable = [&](std::string_view tag) { return ::findTable(r, directory, numTables, tag); };
    const auto head = findTable("head");
    const auto maxp = findTable("maxp");
    const auto hhea = findTable("hhea");
    const auto hmtx = findTable("hmtx");
    const auto loca = findTable("loca");
    const auto glyf = findTable("glyf");
    const auto cmap = findTable("cmap");
    const auto name = findTable("name");
    const auto os2 = findTable("OS/2");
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
    if (hmtx->length < 4ull * numMetrics + 2ull * (numGlyphs - numMetrics)) return false;

    // Glyph offsets: in order and inside the glyph table.
    const std::uint32_t locaStep = locaFormat == 0 ? 2 : 4;
    if (loca->length < static_cast<std::uint64_t>(numGlyphs + 1) * locaStep) return false;
    std::uint64_t previous = 0;
    for (std::uint32_t g = 0; g <= numGlyphs; ++g) {
        const std::uint64_t at = loca->offset + static_cast<std::uint64_t>(g) * locaStep;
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
        if (highest >= 0 && highest >= c.glyphIdCount && lowest <= c.glyphIdCount) return false;
    }
    // The cap and x heights are read from the glyphs of H and x without a range check.
    for (const std::uint16_t letter : {std::uint16_t{'H'}, std::uint16_t{'x'}})
        if (glyphOf(r, c, letter) > numGlyphs) return false;

    if (name->length < 6 || name->length < 6 + 12ull * r.u16(name->offset + 2)) return false;
    font = TrueTypeFontTables{numGlyphs, locaFormat == 1, loca->offset, glyf->offset, glyf->length, c};
    return true;
}

}  // namespace

std::unique_ptr<TrueTypeFont> TrueTypeFont::read(std::string bytes, std::uint32_t face, std::string* why) {
    std::string ignored;
    std::string& reason = why ? *why : ignored;
    const Reader r(bytes);
    const auto tagAt = [&](std::uint64_t at) { return r.has(at, 4) ? r.tag(at) : std::string_view(); };
    std::uint64_t directory = 0;
    if (tagAt(0) == "ttcf") {
        const std::uint32_t faces = r.has(8, 4) ? r.u32(8) : 0;
        if (face >= faces || !r.has(12 + 4ull * face, 4)) {
            reason = "no face " + std::to_string(face) + " of " + std::to_string(faces) + " (faces count from 0)";
            return nullptr;
        }
        directory = r.u32(12 + 4ull * face);
    } else if (face != 0) {
        reason = "no face " + std::to_string(face) + " of 1 (faces count from 0)";
        return nullptr;
    }
    const std::string_view version = tagAt(directory);
    if (version == "OTTO") {
        reason = "OpenType fonts with CFF outlines are not supported";
        return nullptr;
    }
    if (version != std::string_view("\0\1\0\0", 4) && version != "true") {
        reason = "it is no TrueType font";
        return nullptr;
    }
    TrueTypeFontTables tables;
    if (!checkTables(bytes, directory, tables)) {
        reason = "its tables are damaged or incomplete";
        return nullptr;
    }
    std::unique_ptr<TrueTypeFont> font(new TrueTypeFont);
    font->bytes_ = std::move(bytes);
    font->numGlyphs_ = tables.numGlyphs;
    font->longOffsets_ = tables.longOffsets;
    font->locaOffset_ = tables.locaOffset;
    font->glyfOffset_ = tables.glyfOffset;
    font->glyfLength_ = tables.glyfLength;
    font->cmapStart_ = tables.cmap.start;
    font->segCount_ = tables.cmap.segCount;
    font->glyphIdCount_ = tables.cmap.glyphIdCount;
    return font;
}

std::uint32_t TrueTypeFont::glyphOf(std::uint32_t codePoint) const {
    if (codePoint > 0xFFFF) return 0;
    const Reader r(bytes_);
    const std::uint32_t glyph = ::glyphOf(r, Cmap4{cmapStart_, segCount_, glyphIdCount_},
                                          static_cast<std::uint16_t>(codePoint));
    return glyph < numGlyphs_ ? glyph : 0;
}

std::vector<std::uint32_t> TrueTypeFont::parts(std::uint32_t glyph) const {
    std::vector<std::uint32_t> found;
    const Reader r(bytes_);
    const std::uint64_t entry = locaOffset_ + static_cast<std::uint64_t>(glyph) * (longOffsets_ ? 4 : 2);
    const std::uint64_t from = longOffsets_ ? r.u32(entry) : 2ull * r.u16(entry);
    const std::uint64_t to = longOffsets_ ? r.u32(entry + 4) : 2ull * r.u16(entry + 2);
    if (to <= from || to - from < 10 || to > glyfLength_) return found;
    std::uint64_t at = glyfOffset_ + from;
    const std::uint64_t end = glyfOffset_ + to;
    if (r.s16(at) >= 0) return found;  // a simple glyph
    at += 10;
    constexpr std::uint16_t wordArguments = 0x0001, scale = 0x0008, moreParts = 0x0020, xyScale = 0x0040,
                            twoByTwo = 0x0080;
    for (;;) {
        if (at + 4 > end) break;
        const std::uint16_t flags = r.u16(at);
        found.push_back(r.u16(at + 2));
        at += 4 + ((flags & wordArguments) ? 4 : 2);
        if (flags & scale) at += 2;
        else if (flags & xyScale) at += 4;
        else if (flags & twoByTwo) at += 8;
        if (!(flags & moreParts) || found.size() > 64) break;
    }
    return found;
}

void TrueTypeFont::addWithParts(std::uint32_t glyph, std::vector<std::uint32_t>& out) const {
    if (glyph >= numGlyphs_) return;
    // A damaged font may make a glyph its own part: each glyph is taken
    // once, and the walk stops after a bounded number of glyphs.
    std::vector<std::uint32_t> pending{glyph};
    const std::size_t firstNew = out.size();
    while (!pending.empty() && out.size() - firstNew < 4096) {
        const std::uint32_t g = pending.back();
        pending.pop_back();
        if (g >= numGlyphs_ || std::find(out.begin() + static_cast<std::ptrdiff_t>(firstNew), out.end(), g) != out.end())
            continue;
        out.push_back(g);
        for (const std::uint32_t part : parts(g)) pending.push_back(part);
    }
}

std::uint32_t TrueTypeFont::characterOf(std::uint32_t glyph) {
    if (!characterOfGlyph_) {
        // Every character of the map, the lowest first for each glyph: as
        // the glyph's own character, else as one whose glyph has it as a
        // direct part (measuring that character marks the part too).
        characterOfGlyph_.emplace();
        std::unordered_map<std::uint32_t, std::uint32_t> parentCharacter;
        const Reader r(bytes_);
        const Cmap4 c{cmapStart_, segCount_, glyphIdCount_};
        for (std::uint32_t i = 0; i < segCount_; ++i) {
            const std::uint32_t first = r.u16(startCountAt(c, i));
            const std::uint32_t last = r.u16(endCountAt(c, i));
            // A segment that an earlier one overlaps is not where libharu looks.
            const std::uint32_t from = i == 0 ? first : std::max(first, r.u16(endCountAt(c, i - 1)) + 1u);
            for (std::uint32_t u = from; u <= last && u < 0xFFFF; ++u) {
                const std::uint32_t g = glyphInSegment(r, c, i, static_cast<std::uint16_t>(u));
                if (g == 0 || g >= numGlyphs_) continue;
                characterOfGlyph_->emplace(g, u);
                for (const std::uint32_t part : parts(g))
                    if (part < 32768) parentCharacter.emplace(part, u);
            }
        }
        for (const auto& [part, u] : parentCharacter) characterOfGlyph_->emplace(part, u);
    }
    const auto found = characterOfGlyph_->find(glyph);
    if (found == characterOfGlyph_->end()) return 0;
    // Only a character that libharu's own lookup takes to the glyph, or to
    // a glyph made of it, marks it.
    const std::uint32_t own = glyphOf(found->second);
    if (own == glyph) return found->second;
    for (const std::uint32_t part : parts(own))
        if (part == glyph && part < 32768) return found->second;
    return 0;
}

const TrueTypeFont::Coverage& TrueTypeFont::coverage(std::uint32_t codePoint) {
    if (const auto known = coverage_.find(codePoint); known != coverage_.end()) return known->second;
    Coverage result;
    const std::uint32_t glyph = glyphOf(codePoint);
    if (glyph != 0) {
        // Measuring a character marks its glyph and that glyph's direct parts below 32768.
        std::vector<std::uint32_t> marked;
        const auto markCharacterGlyph = [&](std::uint32_t g) {
            marked.push_back(g);
            for (const std::uint32_t part : parts(g))
                if (part < 32768) marked.push_back(part);
        };
        markCharacterGlyph(glyph);
        // Every glyph the character is made of, nearest first, must end up marked.
        std::vector<std::uint32_t> needed{glyph};
        result.whole = true;
        for (std::size_t i = 0; i < needed.size() && result.whole; ++i) {
            const std::uint32_t g = needed[i];
            if (std::find(marked.begin(), marked.end(), g) == marked.end()) {
                const std::uint32_t character = characterOf(g);
                if (character == 0) {
                    result.whole = false;
                    break;
                }
                result.marks.push_back(character);
                markCharacterGlyph(glyphOf(character));
            }
            for (const std::uint32_t part : parts(g)) {
                if (part >= numGlyphs_) {
                    result.whole = false;
                    break;
                }
                if (std::find(needed.begin(), needed.end(), part) == needed.end()) needed.push_back(part);
            }
            if (needed.size() > 256) result.whole = false;  // not a glyph any font really has
        }
        if (!result.whole) result.marks.clear();
    }
    return coverage_.emplace(codePoint, std::move(result)).first->second;
}
