#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A TrueType file as libharu 2.3.0 reads it, for the questions the document
// layer must answer before it hands libharu a text: which glyph a character
// has, and whether libharu would embed that glyph whole.
//
// libharu trusts the file's tables (a damaged file can make it write past
// its buffers or divide by zero), so read() first checks them the way
// libharu reads them and refuses any file whose numbers would take libharu
// out of bounds; such a file fails to load like any other.
class TrueTypeFont {
public:
    // The font in the file's bytes (in a collection, the face of that index,
    // from 0), or null, with why set when given, when it is none libharu
    // could read safely.
    static std::unique_ptr<TrueTypeFont> read(std::string bytes, std::uint32_t face = 0, std::string* why = nullptr);
    // Whether the file's bytes are a collection of faces (.ttc).
    static bool isCollection(std::string_view bytes) { return bytes.substr(0, 4) == "ttcf"; }

    // The glyph libharu finds for a character (0: none; code points above
    // U+FFFF have none, libharu's character map being the 16-bit one).
    std::uint32_t glyphOf(std::uint32_t codePoint) const;

    // What it takes to print a character whole. libharu embeds only the
    // glyphs it marked as used: a character's glyph and the glyphs that glyph
    // is directly made of (those numbered below 32768). A part nested deeper,
    // or numbered higher, is embedded only when some character that has it
    // as its own glyph is measured too: marks lists such characters. whole is
    // false when the font has no glyph for the character or some part cannot
    // be reached that way (the character is then not printed).
    struct Coverage {
        bool whole = false;
        std::vector<std::uint32_t> marks;
    };
    const Coverage& coverage(std::uint32_t codePoint);

    // The file's bytes (a whole collection for a face of one).
    std::string_view bytes() const { return bytes_; }
    // Adds the glyph and every glyph it is made of, at any depth, each once,
    // to out; a glyph the font does not have adds nothing.
    void addWithParts(std::uint32_t glyph, std::vector<std::uint32_t>& out) const;

private:
    TrueTypeFont() = default;
    // The glyphs a glyph is directly made of (none for a simple glyph).
    std::vector<std::uint32_t> parts(std::uint32_t glyph) const;
    // A character whose glyph is the given one, or 0 when none has it.
    std::uint32_t characterOf(std::uint32_t glyph);

    std::string bytes_;
    std::uint32_t numGlyphs_ = 0;
    bool longOffsets_ = false;
    std::uint32_t locaOffset_ = 0;
    std::uint32_t glyfOffset_ = 0;
    std::uint32_t glyfLength_ = 0;
    // The (3, 1) format 4 character map.
    std::uint64_t cmapStart_ = 0;
    std::uint32_t segCount_ = 0;
    std::int64_t glyphIdCount_ = 0;

    std::unordered_map<std::uint32_t, Coverage> coverage_;
    std::optional<std::unordered_map<std::uint32_t, std::uint32_t>> characterOfGlyph_;
};
