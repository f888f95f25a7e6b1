#include "pdf/FontText.h"

#include "pdf/LibraryCalls.h"
#include "pdf/TrueTypeFont.h"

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
    for (const TextCharacter& c : characters_) {
        const unsigned char byte = encodedByte(chosen, c);
        storage_.push_back(byte != 0 ? static_cast<char>(byte) : '?');
        replaced_ += byte == 0 ? 1 : 0;
        if (withCharacters) byteEnds_.push_back(static_cast<std::uint32_t>(storage_.size()));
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
    bool winAnsi = true;
    for (const TextCharacter& c : characters_) winAnsi = winAnsi && inWindows1252(c);
    if (!winAnsi) {
        HPDF_Font utf8 = fonts.inUtf8(document);
        if (utf8)
            font_ = utf8;
        else
            winAnsi = true;
    }
    for (const TextCharacter& c : characters_) {
        bool printable = printableInTrueType(c);
        if (printable && c.codePoint != '\n' && c.codePoint != '\r') {
            const TrueTypeFont::Coverage& coverage = font.coverage(c.codePoint);
            printable = coverage.whole;
            if (printable && !coverage.marks.empty()) fonts.markParts(document, coverage.marks);
        }
        if (!printable) {
            storage_.push_back('?');
            ++replaced_;
        } else if (winAnsi)
            storage_.push_back(static_cast<char>(encodedByte(SingleByteEncoding::Windows1252, c)));
        else
            appendUtf8(c.codePoint, storage_);
        if (withCharacters) byteEnds_.push_back(static_cast<std::uint32_t>(storage_.size()));
    }
    bytes_ = storage_;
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

// A halving search over prefixes that end between characters, measured in
// the bytes the font is given, so that a character is never cut; the
// answer is the same prefix of the script's text.
std::uint32_t FontText::clippedLength(HPDF_Doc document, double maxWidth) const {
    std::uint32_t lo = 0;
    std::uint32_t hi = characterCount() + 1;
    std::uint32_t characters = 0;
    bool exact = false;
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const double width = measure(document, characterBytes(0, mid));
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
    if (!exact) characters = lo;
    return characters == 0 ? 0 : textEnd(characters - 1);
}

// Only a TrueType text that needs the UTF-8 form can hold what libharu's
// layout loses; every other paragraph keeps libharu's layout, as it always
// had. Each character is measured by itself, as the layout adds them up.
bool FontText::printParagraph(HPDF_Doc document, HPDF_Page page, FontSet& fonts, const ParagraphBox& box,
                              ParagraphAlignment alignment, bool& cut) const {
    const AppliedFont& applied = fonts.applied();
    if (applied.kind != FontKind::TrueType || font_ == applied.font) return false;
    const std::uint32_t count = characterCount();
    std::vector<std::uint32_t> codePoints(count);
    std::vector<double> widths(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        codePoints[i] = characters_[i].codePoint;
        widths[i] = measure(document, characterBytes(i, i + 1));
    }
    const ParagraphLayout layout(codePoints, widths, box);
    if (!layout.needed()) return false;

    fonts.setOnPage(document, page, font_);
    const HPDF_Box fontBox = settled(document, [&] { return HPDF_Font_GetBBox(font_); });
    const double leading = settled(document, [&] { return HPDF_Page_GetTextLeading(page); });
    bool spaced = false;
    const std::vector<ParagraphLine> lines = layout.lines({fontBox.top, fontBox.bottom, applied.size, leading}, alignment);
    // Cut: characters other than spaces and line ends after the last line shown.
    std::size_t shownEnd = lines.empty() ? 0 : lines.back().shown;
    while (shownEnd < count && (codePoints[shownEnd] == ' ' || codePoints[shownEnd] == '\n' ||
                                codePoints[shownEnd] == '\r'))
        ++shownEnd;
    cut = shownEnd < count;
    for (const ParagraphLine& line : lines) {
        // Character spacing stays set until it is changed: it is set only
        // for a line that differs from the one before.
        if (line.spacing != 0 || spaced) {
            settled(document, [&] { return HPDF_Page_SetCharSpace(page, real(line.spacing)); });
            spaced = line.spacing != 0;
        }
        const std::string bytes(
            characterBytes(static_cast<std::uint32_t>(line.start), static_cast<std::uint32_t>(line.shown)));
        settled(document, [&] {
            return showText(page, bytes.c_str(), bytes.size(), [&](const char* first) {
                return HPDF_Page_TextOut(page, real(line.x), real(line.baseline), first);
            });
        });
    }
    if (spaced) settled(document, [&] { return HPDF_Page_SetCharSpace(page, 0); });
    return true;
}
