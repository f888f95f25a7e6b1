#include "pdf/FontText.h"

#include <cmath>

#include "pdf/GlyphText.h"
#include "pdf/LibraryCalls.h"
#include "pdf/TrueTypeFont.h"
#include "text/UnicodeText.h"

namespace {

// Characters a TrueType text never hands to the font: control characters
// (line breaks excepted, which lay out paragraphs), bytes that are no
// character, and characters beyond the 16-bit map libharu reads.
bool printableInTrueType(const TextCharacter& c) {
    if (c.raw || c.codePoint > 0xFFFF || c.codePoint == 0x7F) return false;
    if (c.codePoint < 0x20) return c.codePoint == '\n' || c.codePoint == '\r';
    return c.codePoint < 0x80 || c.codePoint >= 0xA0;
}

bool inWindows1252(const TextCharacter& c) { return c.raw || encodedByte(SingleByteEncoding::Windows1252, c) != 0; }

}  // namespace

const char* FontText::cString() {
    // A view of the script's text is followed by its next byte: the text's
    // storage ends with a NUL of its own.
    if (bytes_.data() == storage_.data() || bytes_.data()[bytes_.size()] == '\0') return bytes_.data();
    storage_.assign(bytes_.data(), bytes_.size());
    bytes_ = storage_;
    return storage_.c_str();
}

// The one place that decides, for every text handed to a font or measured,
// which font object prints it and which bytes it gets:
// - standard Latin fonts: the first of Windows-1252, 1250, 1254 and 1257
//   that holds all its characters (the one holding most when none holds
//   all), through the font object of that encoding; a character outside it
//   becomes "?";
// - TrueType fonts: see prepareTrueType;
// - Symbol and ZapfDingbats, and a page without a font: Windows-1252, as
//   the document's fonts are made.
void FontText::prepare(HPDF_Doc document, FontSet& fonts, std::string_view text, bool withCharacters) {
    const AppliedFont& applied = fonts.applied();
    font_ = applied.font;
    size_ = applied.size;
    storage_.clear();
    characters_.clear();
    byteEnds_.clear();
    oneBytePerCharacter_ = false;
    replaced_ = 0;
    clusterStarts_.clear();
    shaped_ = false;
    if (applied.kind == FontKind::TrueType) {
        prepareTrueType(document, fonts, text, withCharacters);
        return;
    }
    if (isAscii(text)) {
        // ASCII is the same in every encoding.
        bytes_ = text;
        oneBytePerCharacter_ = withCharacters;
        return;
    }
    prepareSingleByte(document, fonts, text, withCharacters);
}

void FontText::prepareSingleByte(HPDF_Doc document, FontSet& fonts, std::string_view text, bool withCharacters) {
    decodeText(text, characters_);
    normalizeText(characters_);
    SingleByteEncoding chosen = SingleByteEncoding::Windows1252;
    if (fonts.applied().kind == FontKind::Latin) {
        std::size_t fewest = characters_.size() + 1;
        for (const SingleByteEncoding encoding : singleByteEncodings) {
            std::size_t missing = 0;
            for (const TextCharacter& c : characters_) missing += encodedByte(encoding, c) == 0 ? 1 : 0;
            if (missing < fewest) {
                fewest = missing;
                chosen = encoding;
            }
            if (missing == 0) break;
        }
        if (chosen != SingleByteEncoding::Windows1252) {
            HPDF_Font font = fonts.inEncoding(document, chosen);
            if (font)
                font_ = font;
            else
                chosen = SingleByteEncoding::Windows1252;
        }
    }
    // A grapheme cluster the encoding cannot hold prints as one "?";
    // characters that need no glyph (variation selectors, joiners) that it
    // does not hold are left out.
    clusterStarts(characters_, clusterStarts_);
    const std::size_t count = characters_.size();
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && !clusterStarts_[end]) ++end;
        bool whole = true;
        for (std::size_t i = start; i < end && whole; ++i)
            whole = encodedByte(chosen, characters_[i]) != 0 || (!characters_[i].raw && isIgnorable(characters_[i].codePoint));
        for (std::size_t i = start; i < end; ++i) {
            const unsigned char byte = encodedByte(chosen, characters_[i]);
            if (!whole && i == start) {
                storage_.push_back('?');
                ++replaced_;
            } else if (whole && byte != 0) {
                storage_.push_back(static_cast<char>(byte));
            }
            if (withCharacters) byteEnds_.push_back(static_cast<std::uint32_t>(storage_.size()));
        }
        start = end;
    }
    bytes_ = storage_;
}

// TrueType fonts: a text that Windows-1252 holds completely goes through the
// font object of the document's encoding (as every text did before), any
// other through the same font file's UTF-8 object. Either way a character
// the font has no glyph for, or cannot embed whole (see TrueTypeFont), and
// control characters become "?" rather than the font's empty box.
void FontText::prepareTrueType(HPDF_Doc document, FontSet& fonts, std::string_view text, bool withCharacters) {
    TrueTypeFont& font = *fonts.applied().trueType->file->font;
    if (!withCharacters && isAscii(text)) {
        // Mostly ASCII that the font prints as it is: no copy.
        bool asIs = true;
        for (std::size_t i = 0; i < text.size() && asIs; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            asIs = c >= 0x20 && c != 0x7F && font.coverage(c).whole && font.coverage(c).marks.empty();
        }
        if (asIs) {
            bytes_ = text;
            return;
        }
    }
    decodeText(text, characters_);
    normalizeText(characters_);
    bool winAnsi = true;
    for (const TextCharacter& c : characters_) winAnsi = winAnsi && inWindows1252(c);
    if (!winAnsi) {
        if (HPDF_Font form = fonts.glyphForm(document)) {
            font_ = form;
            prepareShaped(fonts, withCharacters);
            return;
        }
    }
    for (const TextCharacter& c : characters_) {
        bool printable = printableInTrueType(c);
        // A line of TEXT has no line breaks: a carriage return in one is a
        // control character like any other.
        if (printable && c.codePoint == '\r' && !withCharacters) printable = false;
        if (printable && c.codePoint != '\n' && c.codePoint != '\r') {
            const TrueTypeFont::Coverage& coverage = font.coverage(c.codePoint);
            printable = coverage.whole;
            if (printable && !coverage.marks.empty()) fonts.markParts(document, coverage.marks);
        }
        if (!printable) {
            storage_.push_back('?');
            ++replaced_;
            if (font.glyphOf('?') == 0) fonts.noteNotdef();
        } else {
            storage_.push_back(static_cast<char>(encodedByte(SingleByteEncoding::Windows1252, c)));
        }
        if (withCharacters) byteEnds_.push_back(static_cast<std::uint32_t>(storage_.size()));
    }
    bytes_ = storage_;
}

// A text through the glyph form: each grapheme cluster the font can draw
// goes to HarfBuzz as it is; one with a character the font has no glyph
// for (other than one that needs none), a control character, or a byte
// that is no character, becomes one "?". Line breaks stay in a text
// prepared with its characters (a paragraph).
void FontText::prepareShaped(FontSet& fonts, bool withCharacters) {
    shaped_ = true;
    shaping_ = &fonts.shapingFont();
    points_ = fonts.applied().size;
    line_.clear();
    lineEnds_.clear();
    glyphs_.clear();
    clusterStarts_.clear();
    std::vector<std::uint8_t> starts;
    clusterStarts(characters_, starts);
    const std::size_t count = characters_.size();
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && !starts[end]) ++end;
        bool whole = true;
        for (std::size_t i = start; i < end && whole; ++i) {
            const TextCharacter& c = characters_[i];
            if (c.raw) {
                whole = false;
            } else if (c.codePoint == '\n' || c.codePoint == '\r') {
                whole = withCharacters;
            } else if (isControl(c.codePoint)) {
                whole = false;
            } else if (shaping_->glyphOf(c.codePoint) == 0 && !isIgnorable(c.codePoint)) {
                whole = false;
            }
        }
        // The clusters handed on are these, a "?" being one by itself.
        if (whole) {
            for (std::size_t i = start; i < end; ++i) {
                line_.push_back(characters_[i].codePoint);
                lineEnds_.push_back(characters_[i].end);
                clusterStarts_.push_back(i == start ? 1 : 0);
            }
        } else {
            line_.push_back('?');
            lineEnds_.push_back(characters_[end - 1].end);
            clusterStarts_.push_back(1);
            ++replaced_;
        }
        start = end;
    }
    if (!withCharacters) shaping_->shapeLine(line_, glyphs_);
    bytes_ = std::string_view();
}

HPDF_STATUS FontText::showShaped(HPDF_Doc document, HPDF_Page page, FontSet& fonts) const {
    return showGlyphs(document, page, *fonts.applied().trueType, glyphs_, line_, points_, {});
}

double FontText::width(HPDF_Doc document) const {
    if (shaped_) return static_cast<double>(shapedWidth(glyphs_)) * points_ / shaping_->unitsPerEm();
    return measure(document, bytes_);
}

double FontText::measure(HPDF_Doc document, std::string_view bytes) const {
    if (!font_) return 0;  // a page without a font measures nothing
    // libharu measures at most 65535 bytes at a time; widths add up, as no
    // kerning or spacing is set. A piece never ends inside a UTF-8 sequence.
    constexpr std::size_t longest = 65535;
    return settled(document, [&] {
        double width = 0;
        for (;;) {
            std::size_t n = bytes.size() < longest ? bytes.size() : longest;
            while (n < bytes.size() && n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
            const HPDF_TextWidth counted =
                HPDF_Font_TextWidth(font_, reinterpret_cast<const HPDF_BYTE*>(bytes.data()), static_cast<HPDF_UINT>(n));
            // As HPDF_Page_TextWidth computes it, in single precision.
            const HPDF_REAL piece = static_cast<HPDF_REAL>(counted.width) * size_ / 1000;
            bytes.remove_prefix(n);
            if (bytes.empty()) return width + piece;
            width += piece;
        }
    });
}

std::string_view FontText::characterBytes(std::uint32_t from, std::uint32_t to) const {
    const std::uint32_t first = from == 0 ? 0 : byteEnd(from - 1);
    const std::uint32_t last = to == 0 ? 0 : byteEnd(to - 1);
    return bytes_.substr(first, last > first ? last - first : 0);
}

// A halving search over beginnings that end between grapheme clusters,
// each measured as TEXTWIDTH measures it by itself (a beginning may go
// through another encoding or form than the whole text); where widths do
// not grow with the beginning (a "?" in one form wider than a letter in
// another), the answer steps back until it fits.
std::uint32_t clippedLength(HPDF_Doc document, FontSet& fonts, std::string_view text, double maxWidth) {
    FontText whole;
    whole.prepare(document, fonts, text, true);
    const std::uint32_t count = whole.characterCount();
    // A count of characters taken back to the cluster boundary at or below it.
    const auto boundary = [&](std::uint32_t characters) {
        while (characters > 0 && characters < count && !whole.clusterStart(characters)) --characters;
        return characters;
    };
    FontText part;
    const auto widthOf = [&](std::uint32_t characters) {
        if (characters == 0) return 0.0;
        part.prepare(document, fonts, text.substr(0, whole.textEnd(characters - 1)), false);
        return part.width(document);
    };
    std::uint32_t lo = 0;
    std::uint32_t hi = count + 1;
    std::uint32_t characters = 0;
    bool exact = false;
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const double width = widthOf(boundary(mid));
        if (width < maxWidth) {
            lo = mid;
        } else if (width > maxWidth) {
            hi = mid;
        } else {
            characters = mid;
            exact = true;
            break;
        }
    }
    characters = boundary(exact ? characters : lo);
    while (characters > 0 && widthOf(characters) > maxWidth) characters = boundary(characters - 1);
    return characters == 0 ? 0 : whole.textEnd(characters - 1);
}

// Only a shaped text is laid out here; every other paragraph keeps
// libharu's layout, as it always had. The widths of the characters are
// those HarfBuzz gives each piece between line breaks (a cluster's width
// counts at its first character); each line is then shaped by itself,
// in its own visual order, and drawn where the layout put it.
bool FontText::printParagraph(HPDF_Doc document, HPDF_Page page, FontSet& fonts, const ParagraphBox& box,
                              ParagraphAlignment alignment, bool& cut) const {
    if (!shaped_) return false;
    const AppliedFont& applied = fonts.applied();
    const std::size_t count = line_.size();
    const double toPoints = points_ / shaping_->unitsPerEm();
    std::vector<double> widths(count, 0.0);
    std::vector<ShapedGlyph> glyphs;
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start;
        while (end < count && line_[end] != '\n' && line_[end] != '\r') ++end;
        shaping_->shapeLine(std::span(line_).subspan(start, end - start), glyphs);
        for (const ShapedGlyph& g : glyphs) widths[start + g.first] += g.advance * toPoints;
        start = end + 1;
    }
    std::vector<std::uint8_t> breaks;
    lineBreakOpportunities(line_, breaks);
    const ParagraphLayout layout(line_, widths, breaks, clusterStarts_, box);

    fonts.setOnPage(document, page, font_);
    const HPDF_Box fontBox = settled(document, [&] { return HPDF_Font_GetBBox(font_); });
    const double leading = settled(document, [&] { return HPDF_Page_GetTextLeading(page); });
    const std::vector<ParagraphLine> lines = layout.lines({fontBox.top, fontBox.bottom, applied.size, leading}, alignment);
    // Cut: characters other than spaces and line ends after the last line shown.
    std::size_t shownEnd = lines.empty() ? 0 : lines.back().shown;
    while (shownEnd < count && (line_[shownEnd] == ' ' || line_[shownEnd] == '\n' || line_[shownEnd] == '\r'))
        ++shownEnd;
    cut = shownEnd < count;
    std::vector<double> extra;
    for (const ParagraphLine& line : lines) {
        const std::span<const std::uint32_t> shown = std::span(line_).subspan(line.start, line.shown - line.start);
        shaping_->shapeLine(shown, glyphs);
        // Spacing goes after each space, or after each cluster but the last
        // one drawn (the rightmost).
        extra.assign(line.spacing != 0 ? glyphs.size() : 0, 0.0);
        for (std::size_t k = 0; k + 1 < extra.size(); ++k) {
            const bool clusterEnds = glyphs[k + 1].first != glyphs[k].first || glyphs[k + 1].last != glyphs[k].last;
            if (!clusterEnds) continue;
            if (!line.atSpaces || shown[glyphs[k].first] == ' ') extra[k] = line.spacing;
        }
        if (line.atSpaces && !extra.empty() && shown[glyphs.back().first] == ' ') extra.back() = line.spacing;
        const HPDF_STATUS status = settled(document, [&] {
            const HPDF_STATUS placed = HPDF_Page_TextOut(page, real(line.x), real(line.baseline), "");
            if (placed != HPDF_OK) return placed;
            return showGlyphs(document, page, *applied.trueType, glyphs, shown, points_, extra);
        });
        if (status != HPDF_OK) return true;
    }
    return true;
}
