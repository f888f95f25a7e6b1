#pragma once

#include <hpdf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/FontSet.h"
#include "pdf/ParagraphLayout.h"
#include "pdf/TextEncoding.h"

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
    // character i is byte i.
    std::uint32_t characterCount() const {
        return oneBytePerCharacter_ ? static_cast<std::uint32_t>(bytes_.size())
                                    : static_cast<std::uint32_t>(byteEnds_.size());
    }
    std::uint32_t textEnd(std::uint32_t character) const {
        return oneBytePerCharacter_ ? character + 1 : characters_[character].end;
    }
    std::uint32_t byteEnd(std::uint32_t character) const {
        return oneBytePerCharacter_ ? character + 1 : byteEnds_[character];
    }

    // The width of the text printed at the applied size; 0 without a font.
    double width(HPDF_Doc document) const { return measure(document, bytes_); }
    // The number of the text's bytes in the longest prefix narrower than
    // maxWidth (or one exactly as wide) that ends between characters; the
    // text must have been prepared with its characters.
    std::uint32_t clippedLength(HPDF_Doc document, double maxWidth) const;
    // Prints the text as a paragraph in the box when libharu's own layout
    // cannot (see ParagraphLayout: a TrueType text through its UTF-8 form
    // with a run wider than the box), inside a text object already begun;
    // false, having printed nothing, when libharu's layout serves.
    // cut tells whether text did not fit the box.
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

    HPDF_Font font_ = nullptr;
    float size_ = 0;  // the applied size, as libharu takes it
    std::string_view bytes_;
    std::string storage_;
    std::vector<TextCharacter> characters_;
    std::vector<std::uint32_t> byteEnds_;
    bool oneBytePerCharacter_ = false;
    std::uint32_t replaced_ = 0;
};
