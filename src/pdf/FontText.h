#pragma once

#include <hpdf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/FontSet.h"
#include "pdf/ParagraphLayout.h"
#include "pdf/TextEncoding.h"
#include "text/Shaping.h"

// A text as the applied font prints it: the font object that prints it, the
// bytes that object is given, and, when asked for, the text's characters
// with where each ends in the text and in the bytes, decoded once for
// everyone who needs them (measuring, clipping, paragraph layout). One is
// kept and prepared again for each text, so that its buffers are reused.
class FontText {
public:
    // Prepares a text (UTF-8 or Windows-1252, see TextEncoding.h) for the
    // applied font of the set, listing its characters when asked to;
    // characters that font cannot print become "?". The bytes may be a view
    // of the text, which must outlive their use.
    void prepare(HPDF_Doc document, FontSet& fonts, std::string_view text, bool withCharacters);

    // The font object that prints the text; null on a page without a font.
    HPDF_Font font() const { return font_; }
    // The bytes as a NUL-terminated text, copied only when they are not one.
    const char* cString();
    // The number of those bytes.
    std::size_t byteCount() const { return bytes_.size(); }

    // The characters of a text prepared with them. Where every character is
    // one byte in both (ASCII through a standard font) they are not listed:
    // character i is byte i. A shaped text's characters are those it hands
    // HarfBuzz.
    std::uint32_t characterCount() const {
        if (shaped_) return static_cast<std::uint32_t>(line_.size());
        return oneBytePerCharacter_ ? static_cast<std::uint32_t>(bytes_.size())
                                    : static_cast<std::uint32_t>(byteEnds_.size());
    }
    std::uint32_t textEnd(std::uint32_t character) const {
        if (shaped_) return lineEnds_[character];
        return oneBytePerCharacter_ ? character + 1 : characters_[character].end;
    }
    std::uint32_t byteEnd(std::uint32_t character) const {
        return oneBytePerCharacter_ ? character + 1 : byteEnds_[character];
    }
    // Whether a grapheme cluster starts at the character.
    bool clusterStart(std::uint32_t character) const {
        return oneBytePerCharacter_ || clusterStarts_.empty() || clusterStarts_[character] != 0;
    }

    // Whether the text is shaped: printed as glyphs of the font's glyph
    // form (see GlyphText.h) rather than as the bytes above.
    bool shaped() const { return shaped_; }
    // Prints a shaped text from the line start set in the text object.
    HPDF_STATUS showShaped(HPDF_Doc document, HPDF_Page page, FontSet& fonts) const;

    // The width of the text printed at the applied size; 0 without a font.
    double width(HPDF_Doc document) const;
    // Prints the text as a paragraph in the box when libharu's own layout
    // does not serve (a TrueType text that is shaped: see ParagraphLayout),
    // inside a text object already begun; false, having printed nothing,
    // when libharu's layout serves. cut tells whether text did not fit the box.
    bool printParagraph(HPDF_Doc document, HPDF_Page page, FontSet& fonts, const ParagraphBox& box,
                        ParagraphAlignment alignment, bool& cut) const;
    // How many characters of the text print as "?" (the font has none for them).
    std::uint32_t replacedCount() const { return replaced_; }

private:
    void prepareSingleByte(HPDF_Doc document, FontSet& fonts, std::string_view text, bool withCharacters);
    void prepareTrueType(HPDF_Doc document, FontSet& fonts, std::string_view text, bool withCharacters);
    // The width of bytes printed with the font at the applied size.
    double measure(HPDF_Doc document, std::string_view bytes) const;
    // The bytes of the characters [from, to).
    std::string_view characterBytes(std::uint32_t from, std::uint32_t to) const;
    // The shaped path of prepareTrueType.
    void prepareShaped(FontSet& fonts, bool withCharacters);

    HPDF_Font font_ = nullptr;
    float size_ = 0;  // the applied size, as libharu takes it
    std::string_view bytes_;
    std::string storage_;
    std::vector<TextCharacter> characters_;
    std::vector<std::uint32_t> byteEnds_;
    bool oneBytePerCharacter_ = false;
    std::uint32_t replaced_ = 0;
    std::vector<std::uint8_t> clusterStarts_;
    // A shaped text: the characters handed to HarfBuzz, where each ends in
    // the script's text, its glyphs (of a text without line breaks), the
    // font they were shaped with and its size in points.
    bool shaped_ = false;
    std::vector<std::uint32_t> line_;
    std::vector<std::uint32_t> lineEnds_;
    std::vector<ShapedGlyph> glyphs_;
    ShapingFont* shaping_ = nullptr;
    double points_ = 0;
};

// The number of bytes of text in the longest beginning that ends between
// grapheme clusters and prints no wider than maxWidth in the applied font
// (TEXTCLIP): each beginning is measured as a text by itself is, so that
// what is returned measures as it was measured.
std::uint32_t clippedLength(HPDF_Doc document, FontSet& fonts, std::string_view text, double maxWidth);
