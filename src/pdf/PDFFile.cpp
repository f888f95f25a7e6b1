#include "pdf/PDFFile.h"

#include "pdf/OutputFile.h"
#include "pdf/TrueTypeFont.h"
#include "pdf/TextEncoding.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct PageSize {
    std::string_view name;
    HPDF_PageSizes size;
};

constexpr std::array<PageSize, 12> pageSizes = {{
    {"LETTER", HPDF_PAGE_SIZE_LETTER},
    {"LEGAL", HPDF_PAGE_SIZE_LEGAL},
    {"A3", HPDF_PAGE_SIZE_A3},
    {"A4", HPDF_PAGE_SIZE_A4},
    {"A5", HPDF_PAGE_SIZE_A5},
    {"B4", HPDF_PAGE_SIZE_B4},
    {"B5", HPDF_PAGE_SIZE_B5},
    {"EXECUTIVE", HPDF_PAGE_SIZE_EXECUTIVE},
    {"US4X6", HPDF_PAGE_SIZE_US4x6},
    {"US4X8", HPDF_PAGE_SIZE_US4x8},
    {"US5X7", HPDF_PAGE_SIZE_US5x7},
    {"COMM10", HPDF_PAGE_SIZE_COMM10},
}};

struct FontAlias {
    std::string_view name;
    std::string_view baseFont;  // a literal, so NUL-terminated
};

constexpr std::array<FontAlias, 21> fontAliases = {{
    {"COURIER", "Courier"},
    {"COURIER-BOLD", "Courier-Bold"},
    {"COURIER-OBLIQUE", "Courier-Oblique"},
    {"COURIER-ITALIC", "Courier-Oblique"},
    {"COURIER-BOLDOBLIQUE", "Courier-BoldOblique"},
    {"COURIER-BOLDITALIC", "Courier-BoldOblique"},
    {"HELVETICA", "Helvetica"},
    {"HELVETICA-BOLD", "Helvetica-Bold"},
    {"HELVETICA-OBLIQUE", "Helvetica-Oblique"},
    {"HELVETICA-ITALIC", "Helvetica-Oblique"},
    {"HELVETICA-BOLDOBLIQUE", "Helvetica-BoldOblique"},
    {"HELVETICA-BOLDITALIC", "Helvetica-BoldOblique"},
    {"TIMES-ROMAN", "Times-Roman"},
    {"TIMES", "Times-Roman"},
    {"TIMES-BOLD", "Times-Bold"},
    {"TIMES-OBLIQUE", "Times-Italic"},
    {"TIMES-ITALIC", "Times-Italic"},
    {"TIMES-BOLDOBLIQUE", "Times-BoldItalic"},
    {"TIMES-BOLDITALIC", "Times-BoldItalic"},
    {"SYMBOL", "Symbol"},
    {"ZAPFDINGBATS", "ZapfDingbats"},
}};

// Intermediate page tree nodes of this many pages each let a document grow
// past the 32,767 entries that one page array can hold.
constexpr HPDF_UINT pagesPerNode = 8192;

// No default in these switches: the compiler checks that every case is mapped.
HPDF_TextAlignment libraryAlignment(ParagraphAlignment alignment) {
    switch (alignment) {
        case ParagraphAlignment::Left: return HPDF_TALIGN_LEFT;
        case ParagraphAlignment::Right: return HPDF_TALIGN_RIGHT;
        case ParagraphAlignment::Centre: return HPDF_TALIGN_CENTER;
        case ParagraphAlignment::Justify: return HPDF_TALIGN_JUSTIFY;
    }
    return HPDF_TALIGN_LEFT;
}

HPDF_LineJoin libraryJoin(LineJoin join) {
    switch (join) {
        case LineJoin::Miter: return HPDF_MITER_JOIN;
        case LineJoin::Round: return HPDF_ROUND_JOIN;
        case LineJoin::Bevel: return HPDF_BEVEL_JOIN;
    }
    return HPDF_MITER_JOIN;
}

HPDF_LineCap libraryCap(LineCap cap) {
    switch (cap) {
        case LineCap::Butt: return HPDF_BUTT_END;
        case LineCap::Round: return HPDF_ROUND_END;
        case LineCap::Square: return HPDF_PROJECTING_SCUARE_END;
    }
    return HPDF_BUTT_END;
}

// A number as libharu takes it. No infinity or NaN may reach libharu (it
// writes them as bytes that break the page): an infinity, or a number
// beyond single precision, becomes libharu's largest number of its sign,
// NaN becomes 0. Every other number is only narrowed.
double finiteNumber(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value > 0 ? HPDF_LIMIT_MAX_REAL : HPDF_LIMIT_MIN_REAL;
    return value;
}

float real(double value) {
    // Most numbers are in range (NaN is not: it fails both tests).
    if (value >= -std::numeric_limits<float>::max() && value <= std::numeric_limits<float>::max()) [[likely]]
        return static_cast<float>(value);
    value = finiteNumber(value);
    if (value > std::numeric_limits<float>::max()) return HPDF_LIMIT_MAX_REAL;
    if (value < -std::numeric_limits<float>::max()) return HPDF_LIMIT_MIN_REAL;
    return static_cast<float>(value);
}

}  // namespace

// The standard fonts print Latin text, except Symbol and ZapfDingbats,
// which have their own encodings. Any other name is a loaded TrueType font
// (setFont tells) or one libharu does not know.
PDFFile::FontKind PDFFile::kindOf(std::string_view baseFont) {
    if (baseFont == "Symbol" || baseFont == "ZapfDingbats") return FontKind::Symbolic;
    for (const FontAlias& alias : fontAliases)
        if (baseFont == alias.baseFont) return FontKind::Latin;
    return FontKind::Symbolic;
}

PDFFile::~PDFFile() = default;  // the document handle frees a document still open

void PDFFile::resetLibraryError() const {
    if (document() && HPDF_GetError(document()) != HPDF_OK) HPDF_ResetError(document());
}

HPDF_STATUS PDFFile::takeLibraryError() {
    const HPDF_STATUS code = HPDF_GetError(document());
    resetLibraryError();
    return code;
}

bool PDFFile::open(const String& outputPath) {
    errorFlag_ = false;
    lastError_ = "";
    outputPath_ = outputPath;
    currentPage_ = 0;
    document_.reset(HPDF_New(nullptr, nullptr));
    if (!document_) {
        fail(createFailedMessage);
        isOpen_ = false;
        return false;
    }
    imageCache_.emplace(document());
    if (HPDF_SetCompressionMode(document(), HPDF_COMP_ALL) != HPDF_OK) {
        fail("Unable to enable compression");
        isOpen_ = false;
        return false;
    }
    settled([&] { return HPDF_SetPagesConfiguration(document(), pagesPerNode); });
    isOpen_ = true;
    return true;
}

bool PDFFile::setEncoding(const String& name) {
    encodingName_ = name;
    return true;
}

bool PDFFile::save() {
    if (!isOpen_) return false;
    // Nothing is written unless all of it is: see OutputFile.
    OutputFile output;
    if (!output.open(outputPath_.c_str())) return false;
    const bool written =
        settled([&] { return HPDF_SaveToFile(document(), output.writePath().c_str()); }) == HPDF_OK;
    return written && output.commit();
}

void PDFFile::close() {
    if (!isOpen_) return;
    document_.reset();
    imageCache_.reset();
    pages_.clear();
    // The fonts and their state belonged to the document.
    trueTypeFonts_.clear();
    marked_.clear();
    applied_ = AppliedFont{};
    pageFont_ = nullptr;
    utf8Ready_ = false;
    isOpen_ = false;
}

bool PDFFile::newPage(const String& sizeName, const String& orientation) {
    const String size = sizeName.toUpper();
    const String direction = orientation.toUpper();
    HPDF_Page added = HPDF_AddPage(document());
    if (!added) {
        fail(String(static_cast<int>(takeLibraryError())));
        return false;
    }
    pages_.push_back(added);
    currentPage_ = static_cast<int>(pages_.size()) - 1;
    applied_ = AppliedFont{};  // until setFont applies the current font to the new page
    pageFont_ = nullptr;
    const bool landscape = direction == "LANDSCAPE";
    const PageSize* found = nullptr;
    for (const PageSize& entry : pageSizes)
        if (entry.name == size.view()) {
            found = &entry;
            break;
        }
    if (!found) {
        fail("Unknown page size");
        return false;
    }
    settled([&] { return HPDF_Page_SetSize(added, found->size, landscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT); });
    setFont(fontName_, fontSize_);
    return true;
}

float PDFFile::pageWidth() const { return hasPage() ? HPDF_Page_GetWidth(page()) : 0.0f; }

float PDFFile::pageHeight() const { return hasPage() ? HPDF_Page_GetHeight(page()) : 0.0f; }

float PDFFile::pageCentre() const { return hasPage() ? HPDF_Page_GetWidth(page()) * 0.5f : 0.0f; }

namespace {
// Reads a whole file of at most maxBytes; nullopt when it cannot.
std::optional<std::string> readFile(const char* path, std::size_t maxBytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= maxBytes) bytes.append(chunk, n);
    const bool complete = !std::ferror(file) && bytes.size() <= maxBytes;
    std::fclose(file);
    if (!complete) return std::nullopt;
    return bytes;
}
}  // namespace

String PDFFile::loadTrueTypeFont(const String& path) {
    // libharu is given only files whose tables it can read safely.
    constexpr std::size_t largestFont = 256u << 20;
    auto bytes = readFile(path.c_str(), largestFont);
    if (!bytes) return String();
    auto font = TrueTypeFont::read(std::move(*bytes));
    if (!font) return String();
    const char* name = settled([&] { return HPDF_LoadTTFontFromFile(document(), path.c_str(), HPDF_TRUE); });
    if (!name) return String();
    trueTypeFonts_.emplace(name, std::move(font));  // a file loaded again keeps its first entry
    return String(name);
}

bool PDFFile::setFont(const String& name, const String& size) {
    if (!isOpen_) {
        fail("PDF not open");
        return false;
    }
    if (!hasPage()) {
        fail("No page available for operation");
        return false;
    }
    // A standard name in any letter case, else the name up to a NUL, as
    // libharu reads it; either way a NUL follows the view.
    std::string_view baseFont;
    for (const FontAlias& alias : fontAliases)
        if (name.upperEquals(alias.name)) {
            baseFont = alias.baseFont;
            break;
        }
    if (baseFont.empty()) baseFont = name.c_str();
    currentFont_ = settled([&] { return HPDF_GetFont(document(), baseFont.data(), encodingName_.c_str()); });
    currentCapHeight_ = static_cast<unsigned>(settled([&] { return HPDF_Font_GetCapHeight(currentFont_); }));
    if (!currentFont_) fail("Unknown font");
    if (errorFlag_) return false;
    const float points = real(size.toReal());
    if (settled([&] { return HPDF_Page_SetFontAndSize(page(), currentFont_, points); }) != HPDF_OK) {
        fail("System Error.");
        return false;
    }
    fontSize_ = size;
    fontSizeNumber_ = size.toReal();
    fontName_ = name;
    applied_ = AppliedFont{currentFont_, kindOf(baseFont), std::string(baseFont), nullptr, points};
    if (const auto loaded = trueTypeFonts_.empty() ? trueTypeFonts_.end() : trueTypeFonts_.find(applied_.name);
        loaded != trueTypeFonts_.end()) {
        applied_.kind = FontKind::TrueType;
        applied_.trueType = loaded->second.get();
    }
    pageFont_ = currentFont_;
    return true;
}

// The operations below trust their callers to have started a page, but a
// command inside the first NEWPAGE's own arguments passes the page test
// before any page exists: without a page they do nothing.

namespace {

// The text up to its first NUL, as libharu sees a C text.
std::string_view upToNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Characters a TrueType text never hands to the font: control characters
// (line breaks excepted, which lay out paragraphs), bytes that are no
// character, and characters beyond the 16-bit map libharu reads.
bool printableInTrueType(const TextCharacter& c) {
    if (c.raw || c.codePoint > 0xFFFF || c.codePoint == 0x7F) return false;
    if (c.codePoint < 0x20) return c.codePoint == '\n' || c.codePoint == '\r';
    return c.codePoint < 0x80 || c.codePoint >= 0xA0;
}

bool inWindows1252(const TextCharacter& c) {
    return c.raw || encodedByte(SingleByteEncoding::Windows1252, c) != 0;
}

bool isLineBreak(std::uint32_t codePoint) { return codePoint == '\n' || codePoint == '\r'; }

// Scripts written without spaces between words (Chinese, Japanese, Korean,
// fullwidth forms): a line may break before or after any of their characters.
bool breaksAnywhere(std::uint32_t codePoint) {
    return (codePoint >= 0x2E80 && codePoint <= 0xA4CF) || (codePoint >= 0xAC00 && codePoint <= 0xD7AF) ||
           (codePoint >= 0xF900 && codePoint <= 0xFAFF) || (codePoint >= 0xFE30 && codePoint <= 0xFE4F) ||
           (codePoint >= 0xFF00 && codePoint <= 0xFFEF);
}

}  // namespace

const char* PDFFile::FontText::cString() {
    if (bytes.data() == storage.data() || bytes.data()[bytes.size()] == '\0') return bytes.data();
    storage.assign(bytes.data(), bytes.size());
    bytes = storage;
    return storage.c_str();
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
void PDFFile::prepare(std::string_view text, FontText& out, bool withCharacters) {
    out.font = applied_.font;
    out.storage.clear();
    out.textEnds.clear();
    out.byteEnds.clear();
    out.oneBytePerCharacter = false;
    if (applied_.kind == FontKind::TrueType) {
        prepareTrueType(text, out, withCharacters);
        return;
    }
    if (isAscii(text)) {
        // ASCII is the same in every encoding.
        out.bytes = text;
        out.oneBytePerCharacter = withCharacters;
        return;
    }
    prepareSingleByte(text, out, withCharacters);
}

void PDFFile::prepareSingleByte(std::string_view text, FontText& out, bool withCharacters) {
    std::vector<TextCharacter> characters;
    decodeText(text, characters);
    SingleByteEncoding chosen = SingleByteEncoding::Windows1252;
    if (applied_.kind == FontKind::Latin) {
        std::size_t fewest = characters.size() + 1;
        for (const SingleByteEncoding encoding : singleByteEncodings) {
            std::size_t missing = 0;
            for (const TextCharacter& c : characters) missing += encodedByte(encoding, c) == 0 ? 1 : 0;
            if (missing < fewest) {
                fewest = missing;
                chosen = encoding;
            }
            if (missing == 0) break;
        }
        if (chosen != SingleByteEncoding::Windows1252) {
            HPDF_Font font = fontInEncoding(libraryEncodingName(chosen));
            if (font)
                out.font = font;
            else
                chosen = SingleByteEncoding::Windows1252;
        }
    }
    for (const TextCharacter& c : characters) {
        const unsigned char byte = encodedByte(chosen, c);
        out.storage.push_back(byte != 0 ? static_cast<char>(byte) : '?');
        if (withCharacters) {
            out.textEnds.push_back(c.end);
            out.byteEnds.push_back(static_cast<std::uint32_t>(out.storage.size()));
        }
    }
    out.bytes = out.storage;
}

// TrueType fonts: a text that Windows-1252 holds completely goes through the
// font object of the document's encoding (as every text did before), any
// other through the same font file's UTF-8 object. Either way a character
// the font has no glyph for, or cannot embed whole (see TrueTypeFont), and
// control characters become "?" rather than the font's empty box.
void PDFFile::prepareTrueType(std::string_view text, FontText& out, bool withCharacters) {
    TrueTypeFont& font = *applied_.trueType;
    if (!withCharacters && isAscii(text)) {
        // Mostly ASCII that the font prints as it is: no copy.
        bool asIs = true;
        for (std::size_t i = 0; i < text.size() && asIs; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            asIs = c >= 0x20 && c != 0x7F && font.coverage(c).whole && font.coverage(c).marks.empty();
        }
        if (asIs) {
            out.bytes = text;
            return;
        }
    }
    std::vector<TextCharacter> characters;
    decodeText(text, characters);
    bool winAnsi = true;
    for (const TextCharacter& c : characters) winAnsi = winAnsi && inWindows1252(c);
    if (!winAnsi) {
        HPDF_Font utf8 = fontInEncoding("UTF-8");
        if (utf8)
            out.font = utf8;
        else
            winAnsi = true;
    }
    for (const TextCharacter& c : characters) {
        bool printable = printableInTrueType(c);
        if (printable && !isLineBreak(c.codePoint)) {
            const TrueTypeFont::Coverage& coverage = font.coverage(c.codePoint);
            printable = coverage.whole;
            if (printable && !coverage.marks.empty()) {
                // libharu embeds the parts nested deeper only when it measures a character that is one.
                std::set<std::uint32_t>& done = marked_[&font];
                HPDF_FontDef definition = nullptr;
                for (const std::uint32_t mark : coverage.marks) {
                    if (!done.insert(mark).second) continue;
                    if (!definition) definition = HPDF_GetFontDef(document(), applied_.name.c_str());
                    if (definition)
                        settled([&] { return HPDF_TTFontDef_GetCharWidth(definition, static_cast<HPDF_UINT16>(mark)); });
                }
            }
        }
        if (!printable)
            out.storage.push_back('?');
        else if (winAnsi)
            out.storage.push_back(static_cast<char>(encodedByte(SingleByteEncoding::Windows1252, c)));
        else
            appendUtf8(c.codePoint, out.storage);
        if (withCharacters) {
            out.textEnds.push_back(c.end);
            out.byteEnds.push_back(static_cast<std::uint32_t>(out.storage.size()));
        }
    }
    out.bytes = out.storage;
}

HPDF_Font PDFFile::fontInEncoding(const char* encoding) {
    if (std::strcmp(encoding, "UTF-8") == 0 && !utf8Ready_) {
        settled([&] { return HPDF_UseUTFEncodings(document()); });
        utf8Ready_ = true;
    }
    return settled([&] { return HPDF_GetFont(document(), applied_.name.c_str(), encoding); });
}

bool PDFFile::usePageFont(HPDF_Font font) {
    if (!font || font == pageFont_) return true;
    if (settled([&] { return HPDF_Page_SetFontAndSize(page(), font, applied_.size); }) != HPDF_OK) return false;
    pageFont_ = font;
    return true;
}

double PDFFile::measure(HPDF_Font font, std::string_view bytes) const {
    if (!font) return 0;  // a page without a font measures nothing
    // libharu measures at most 65535 bytes at a time; widths add up, as no
    // kerning or spacing is set. A piece never ends inside a UTF-8 sequence.
    constexpr std::size_t longest = 65535;
    return settled([&] {
        double width = 0;
        for (;;) {
            std::size_t n = bytes.size() < longest ? bytes.size() : longest;
            while (n < bytes.size() && n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
            const HPDF_TextWidth counted =
                HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(bytes.data()), static_cast<HPDF_UINT>(n));
            // As HPDF_Page_TextWidth computes it, in single precision.
            const HPDF_REAL piece = static_cast<HPDF_REAL>(counted.width) * applied_.size / 1000;
            bytes.remove_prefix(n);
            if (bytes.empty()) return width + piece;
            width += piece;
        }
    });
}

double PDFFile::measurePrefix(const FontText& text, std::uint32_t characters) const {
    return measure(text.font, text.bytes.substr(0, characters == 0 ? 0 : text.byteEnd(characters - 1)));
}

double PDFFile::textWidth(const String& text) {
    if (!hasPage()) return 0;
    prepare(upToNul(text.view()), scratch_, false);
    return measure(scratch_.font, scratch_.bytes);
}

bool PDFFile::printText(double x, double y, const String& alignment, const String& text) {
    return printLines(x, y, nullptr, alignment, text);
}

bool PDFFile::printRotatedText(double x, double y, double angle, const String& alignment, const String& text) {
    return printLines(x, y, &angle, alignment, text);
}

bool PDFFile::printLines(double x, double y, const double* angle, const String& alignment, const String& text) {
    double lineY = y;
    const unsigned capHeight = currentCapHeight_;
    const double size = fontSizeNumber_;
    // The cap height is divided in whole numbers, as the program always has:
    // cap heights of 500 to 999 step by the font size, lower ones not at all.
    const double lineStep = std::ceil(size * static_cast<double>(capHeight / 500));
    if (!hasPage()) {
        fail("No page available for operation");
        return false;
    }
    const bool centre = alignment.upperEquals("CENTRE") || alignment.upperEquals("CENTER");
    const bool right = alignment.upperEquals("RIGHT");

    if (settled([&] { return HPDF_Page_BeginText(page()); }) != HPDF_OK) {
        fail("Unable to create a text object");
        return false;
    }
    // A rotated line gets its own text matrix whose origin is the line's
    // start: only the glyphs turn, the start stays on the page point (x, y).
    // (libharu's TextOut misplaces the first line under a rotated matrix.)
    float sine = 0;
    float cosine = 1;
    if (angle) {
        // An infinite or NaN angle is taken as libharu would take such a
        // number, so that the text is still turned by a real angle.
        const double radians = finiteNumber(*angle) / 180 * 3.141592;
        sine = real(std::sin(radians));
        cosine = real(std::cos(radians));
    }
    // Every line feed ends a line; the bytes after the last one form a line
    // only when there are any. Each line is prepared for the fonts by itself.
    // One look finds where a line ends and whether a NUL cuts it first (the
    // text's storage ends with a NUL of its own).
    const std::string_view all = text.view();
    const char* bytes = text.c_str();
    std::size_t start = 0;
    while (start < all.size()) {
        const auto cut = static_cast<std::size_t>(strchrnul(bytes + start, '\n') - bytes);
        std::size_t stop = cut;
        if (cut < all.size() && bytes[cut] == '\0') {
            const std::size_t end = all.find('\n', cut);
            stop = end == std::string_view::npos ? all.size() : end;
        }
        prepare(all.substr(start, cut - start), scratch_, false);
        double lineX = x;
        if (centre) lineX -= measure(scratch_.font, scratch_.bytes) * 0.5;
        if (right) lineX -= measure(scratch_.font, scratch_.bytes);
        const HPDF_STATUS status = settled([&]() -> HPDF_STATUS {
            if (!usePageFont(scratch_.font)) return HPDF_PAGE_INVALID_FONT;
            if (!angle) return HPDF_Page_TextOut(page(), real(lineX), real(lineY), scratch_.cString());
            const HPDF_STATUS placed =
                HPDF_Page_SetTextMatrix(page(), cosine, sine, -sine, cosine, real(lineX), real(lineY));
            return placed == HPDF_OK ? HPDF_Page_ShowText(page(), scratch_.cString()) : placed;
        });
        if (status != HPDF_OK) {
            fail("Unable to print text to document");
            return false;
        }
        lineY -= lineStep;
        start = stop + 1;
    }
    settled([&] { return HPDF_Page_EndText(page()); });
    return true;
}

bool PDFFile::printInRectangle(double x, double y, double width, double height, ParagraphAlignment alignment,
                               const String& text) {
    if (!hasPage()) return false;
    if (settled([&] { return HPDF_Page_BeginText(page()); }) != HPDF_OK) {
        fail("Unable to create a text object");
        return false;
    }
    const std::string_view wanted = upToNul(text.view());
    // Only a TrueType font's paragraph may be laid out here, by its characters.
    prepare(wanted, scratch_, applied_.kind == FontKind::TrueType);
    if (!layOutParagraph(scratch_, wanted, x, y + height, x + width, y, alignment)) {
        usePageFont(scratch_.font);
        settled([&] {
            return HPDF_Page_TextRect(page(), real(x), real(y + height), real(x + width), real(y), scratch_.cString(),
                                      libraryAlignment(alignment), nullptr);
        });
    }
    settled([&] { return HPDF_Page_EndText(page()); });
    return true;
}

// libharu's paragraph layout breaks lines only at spaces: a run of
// characters without spaces wider than the rectangle (Chinese or Japanese
// text, a very long word) would print nothing. Such a paragraph in a UTF-8
// font is laid out here instead, as libharu lays out the others: the first
// baseline the font's ascent below the top, one leading between lines, the
// same alignments (justified lines spread by character spacing), breaking
// at spaces where it can, between the characters of those scripts, and
// inside a word that does not fit a line at all. False when libharu's own
// layout serves (every other text).
bool PDFFile::layOutParagraph(FontText& text, std::string_view original, double left, double top, double right,
                              double bottom, ParagraphAlignment alignment) {
    if (applied_.kind != FontKind::TrueType || text.font == applied_.font || text.characterCount() == 0) return false;
    const std::size_t count = text.characterCount();
    std::vector<TextCharacter> characters;
    decodeText(original, characters);
    if (characters.size() != count) return false;
    std::vector<double> widths(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::uint32_t>(i);
        const std::uint32_t from = at == 0 ? 0 : text.byteEnd(at - 1);
        widths[i] = measure(text.font, text.bytes.substr(from, text.byteEnd(at) - from));
    }
    const double boxWidth = right - left;
    double run = 0;
    bool tooWide = false;
    for (std::size_t i = 0; i < count && !tooWide; ++i) {
        const std::uint32_t cp = characters[i].codePoint;
        run = cp == ' ' || isLineBreak(cp) ? 0 : run + widths[i];
        tooWide = run > boxWidth;
    }
    if (!tooWide) return false;

    usePageFont(text.font);
    const HPDF_Box box = settled([&] { return HPDF_Font_GetBBox(text.font); });
    const double size = applied_.size;
    double leading = settled([&] { return HPDF_Page_GetTextLeading(page()); });
    if (leading == 0) leading = (box.top - box.bottom) / 1000 * size;
    double baseline = top - box.top / 1000 * size;
    const double lowest = bottom - box.bottom / 1000 * size;
    bool spaced = false;
    for (std::size_t start = 0; start < count;) {
        // The longest run of characters from start that fits, then back to
        // the last place the line may break.
        std::size_t end = start;
        double used = 0;
        while (end < count && !isLineBreak(characters[end].codePoint) && used + widths[end] <= boxWidth)
            used += widths[end++];
        bool forced = end < count && isLineBreak(characters[end].codePoint);
        if (end < count && !forced) {
            std::size_t breakAt = end;
            while (breakAt > start) {
                const std::uint32_t before = characters[breakAt - 1].codePoint;
                const std::uint32_t after = characters[breakAt].codePoint;
                if (before == ' ' || after == ' ' || breaksAnywhere(before) || breaksAnywhere(after)) break;
                --breakAt;
            }
            if (breakAt > start) end = breakAt;
        }
        if (end == start && !forced) break;  // not even one character fits
        // Spaces at the end of a line are not printed.
        std::size_t shown = end;
        while (shown > start && characters[shown - 1].codePoint == ' ') --shown;
        double lineWidth = 0;
        for (std::size_t i = start; i < shown; ++i) lineWidth += widths[i];
        std::size_t next = end;
        while (next < count && characters[next].codePoint == ' ') ++next;
        if (forced) {
            ++next;
            if (characters[end].codePoint == '\r' && next < count && characters[next].codePoint == '\n') ++next;
        }
        const bool last = next >= count || forced;
        double x = left;
        double spacing = 0;
        switch (alignment) {
            case ParagraphAlignment::Left: break;
            case ParagraphAlignment::Right: x = right - lineWidth; break;
            case ParagraphAlignment::Centre: x = left + (boxWidth - lineWidth) / 2; break;
            case ParagraphAlignment::Justify:
                if (!last && shown - start > 1) spacing = (boxWidth - lineWidth) / static_cast<double>(shown - start - 1);
                break;
        }
        if (spacing != 0 || spaced) {
            settled([&] { return HPDF_Page_SetCharSpace(page(), real(spacing)); });
            spaced = spacing != 0;
        }
        const std::uint32_t from = start == 0 ? 0 : text.byteEnd(static_cast<std::uint32_t>(start - 1));
        const std::uint32_t to = shown == 0 ? 0 : text.byteEnd(static_cast<std::uint32_t>(shown - 1));
        const std::string line(text.bytes.substr(from, to > from ? to - from : 0));
        settled([&] { return HPDF_Page_TextOut(page(), real(x), real(baseline), line.c_str()); });
        start = next;
        baseline -= leading;
        if (start < count && baseline < lowest) break;
    }
    if (spaced) settled([&] { return HPDF_Page_SetCharSpace(page(), 0); });
    return true;
}

// A halving search over prefixes that end between characters, measured in
// the bytes the font is given, so that a character is never cut; the
// answer is the same prefix of the script's text.
String PDFFile::clipText(const String& text, double maxWidth) {
    if (!hasPage()) return String();
    prepare(upToNul(text.view()), scratch_, true);
    std::uint32_t lo = 0;
    std::uint32_t hi = scratch_.characterCount() + 1;
    std::uint32_t characters = 0;
    bool exact = false;
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const double width = measurePrefix(scratch_, mid);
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
    return text.substr(0, characters == 0 ? 0 : scratch_.textEnd(characters - 1));
}

bool PDFFile::setLineStyle(double width, LineJoin join, LineCap cap) {
    if (!hasPage()) return false;
    return settled([&] {
        return HPDF_Page_SetLineWidth(page(), real(width)) == HPDF_OK &&
               HPDF_Page_SetLineJoin(page(), libraryJoin(join)) == HPDF_OK &&
               HPDF_Page_SetLineCap(page(), libraryCap(cap)) == HPDF_OK;
    });
}

bool PDFFile::drawLine(double x1, double y1, double x2, double y2) {
    if (!hasPage()) return false;
    return settled([&] {
        return HPDF_Page_MoveTo(page(), real(x1), real(y1)) == HPDF_OK &&
               HPDF_Page_LineTo(page(), real(x2), real(y2)) == HPDF_OK && HPDF_Page_Stroke(page()) == HPDF_OK;
    });
}

bool PDFFile::drawRectangle(double x, double y, double width, double height, bool fill) {
    if (!hasPage()) return false;
    const HPDF_Page p = page();
    return settled([&] {
        return HPDF_Page_MoveTo(p, real(x), real(y)) == HPDF_OK &&
               HPDF_Page_LineTo(p, real(x + width), real(y)) == HPDF_OK &&
               HPDF_Page_LineTo(p, real(x + width), real(y + height)) == HPDF_OK &&
               HPDF_Page_LineTo(p, real(x), real(y + height)) == HPDF_OK && HPDF_Page_ClosePath(p) == HPDF_OK &&
               (fill ? HPDF_Page_FillStroke(p) : HPDF_Page_Stroke(p)) == HPDF_OK;
    });
}

bool PDFFile::drawCircle(double x, double y, double radius, bool fill) {
    if (!hasPage()) return false;
    const HPDF_Page p = page();
    return settled([&] {
        return HPDF_Page_Circle(p, real(x), real(y), real(radius)) == HPDF_OK &&
               (fill ? HPDF_Page_FillStroke(p) : HPDF_Page_Stroke(p)) == HPDF_OK;
    });
}

bool PDFFile::setStrokeColor(double red, double green, double blue) {
    if (!hasPage()) return false;
    return settled([&] { return HPDF_Page_SetRGBStroke(page(), real(red), real(green), real(blue)); }) == HPDF_OK;
}

bool PDFFile::setFillColor(double red, double green, double blue) {
    if (!hasPage()) return false;
    return settled([&] { return HPDF_Page_SetRGBFill(page(), real(red), real(green), real(blue)); }) == HPDF_OK;
}

int PDFFile::cachedImage(const String& path) {
    const int index = imageCache_ ? settled([&] { return imageCache_->findOrLoad(path); }) : -1;
    if (index < 0) lastError_ = String("Unable to load image \"") + path + "\"";
    return index;
}

bool PDFFile::placeImage(const String& path, HPDF_Image image, double x, double y, double width, double height) {
    // libharu writes "q" and a matrix before it looks at the image, so a
    // missing image would leave the page's graphics state broken (later
    // text invisible); such a picture is refused before any drawing.
    if (!hasPage() || !image) {
        lastError_ = String("Unable to insert image \"") + path + "\"";
        return false;
    }
    const HPDF_STATUS status =
        settled([&] { return HPDF_Page_DrawImage(page(), image, real(x), real(y), real(width), real(height)); });
    if (status != HPDF_OK) {
        lastError_ = String("Unable to insert image \"") + path + "\"";
        return false;
    }
    return true;
}

bool PDFFile::insertImage(const String& path, double x, double y, double width, double height) {
    const int index = cachedImage(path);
    if (index < 0) return false;
    const HPDF_Image image = imageCache_->imageAt(index);
    settled([&] {
        if (width < 0.1) width = HPDF_Image_GetWidth(image);
        if (height < 0.1) height = HPDF_Image_GetHeight(image);
        return true;
    });
    return placeImage(path, image, x, y, width, height);
}

bool PDFFile::insertScaledImage(const String& path, double x, double y, double scale) {
    const int index = cachedImage(path);
    if (index < 0) return false;
    const HPDF_Image image = imageCache_->imageAt(index);
    if (scale <= 0) scale = 100;
    const double width = static_cast<double>(settled([&] { return HPDF_Image_GetWidth(image); })) / 100 * scale;
    const double height = static_cast<double>(settled([&] { return HPDF_Image_GetHeight(image); })) / 100 * scale;
    return placeImage(path, image, x, y, width, height);
}
