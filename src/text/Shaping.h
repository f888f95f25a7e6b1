#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;
struct hb_buffer_t;

// One glyph of a shaped line, in the order it is drawn (left to right).
// Numbers are in the font's units.
struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::int32_t advance = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    // The characters [first, last) of the line its cluster stands for.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool rightToLeft = false;
};

// A font face as HarfBuzz shapes with it: its own tables (GSUB, GPOS,
// cmap) decide the glyphs and where they go. One is kept per font file and
// face while the file is shared.
class ShapingFont {
public:
    // The face of that index in the font's bytes, which must outlive it.
    ShapingFont(std::string_view bytes, std::uint32_t face);
    ShapingFont(const ShapingFont&) = delete;
    ShapingFont& operator=(const ShapingFont&) = delete;
    ~ShapingFont();

    std::uint32_t unitsPerEm() const { return unitsPerEm_; }
    // The glyph the font's character map gives a character; 0 when none.
    std::uint32_t glyphOf(std::uint32_t codePoint) const;
    // A glyph's own advance.
    std::int32_t advanceOf(std::uint32_t glyph) const;

    // Shapes a line of characters (code points, no line breaks): the
    // Unicode bidirectional algorithm gives each run its direction and puts
    // the runs in visual order, each run is cut where its script changes,
    // and each piece is shaped by the font. The glyphs, left to right,
    // replace those in out.
    void shapeLine(std::span<const std::uint32_t> line, std::vector<ShapedGlyph>& out);

private:
    // Shapes the characters [from, to) of the line in one direction and script.
    void shapePiece(std::span<const std::uint32_t> line, std::uint32_t from, std::uint32_t to, bool rightToLeft,
                    std::vector<ShapedGlyph>& out);

    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::uint32_t unitsPerEm_ = 1000;
};

// The width of shaped glyphs in the font's units.
std::int64_t shapedWidth(std::span<const ShapedGlyph> glyphs);
