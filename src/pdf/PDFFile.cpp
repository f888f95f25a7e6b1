#include "pdf/PDFFile.h"

#include "pdf/OutputFile.h"
#include "pdf/TrueTypeCheck.h"
#include "pdf/WinAnsi.h"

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
    const char* baseFont;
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
    value = finiteNumber(value);
    if (value > std::numeric_limits<float>::max()) return HPDF_LIMIT_MAX_REAL;
    if (value < -std::numeric_limits<float>::max()) return HPDF_LIMIT_MIN_REAL;
    return static_cast<float>(value);
}

}  // namespace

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
    const auto bytes = readFile(path.c_str(), largestFont);
    if (!bytes || !isSafeTrueType(*bytes)) return String();
    const char* name = settled([&] { return HPDF_LoadTTFontFromFile(document(), path.c_str(), HPDF_TRUE); });
    return name ? String(name) : String();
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
    const String upper = name.toUpper();
    const char* baseFont = name.c_str();
    for (const FontAlias& alias : fontAliases)
        if (alias.name == upper.view()) {
            baseFont = alias.baseFont;
            break;
        }
    currentFont_ = settled([&] { return HPDF_GetFont(document(), baseFont, encodingName_.c_str()); });
    if (!currentFont_) fail("Unknown font");
    if (errorFlag_) return false;
    if (settled([&] { return HPDF_Page_SetFontAndSize(page(), currentFont_, real(size.toReal())); }) != HPDF_OK) {
        fail("System Error.");
        return false;
    }
    fontSize_ = size;
    fontName_ = name;
    return true;
}

// The operations below trust their callers to have started a page, but a
// command inside the first NEWPAGE's own arguments passes the page test
// before any page exists: without a page they do nothing.

double PDFFile::measure(const String& winAnsiText) {
    // libharu measures at most 65535 bytes at a time (a longer text counts
    // as 0 wide); widths add up, as no kerning or spacing is set.
    constexpr std::size_t longest = 65535;
    return settled([&] {
        const char* bytes = winAnsiText.c_str();
        std::size_t remaining = std::strlen(bytes);
        double width = 0;
        std::string chunk;
        while (remaining > longest) {
            chunk.assign(bytes, longest);
            width += HPDF_Page_TextWidth(page(), chunk.c_str());
            bytes += longest;
            remaining -= longest;
        }
        return width + HPDF_Page_TextWidth(page(), bytes);
    });
}

double PDFFile::textWidth(const String& text) {
    if (!hasPage()) return 0;
    String storage;
    return measure(inWinAnsi(text, storage));
}

bool PDFFile::printText(const String& x, const String& y, const String& alignment, const String& text) {
    return printLines(x, y, nullptr, alignment, text);
}

bool PDFFile::printRotatedText(const String& x, const String& y, const String& angle, const String& alignment,
                               const String& text) {
    return printLines(x, y, &angle, alignment, text);
}

bool PDFFile::printLines(const String& x, const String& y, const String* angle, const String& alignment,
                         const String& text) {
    double lineY = y.toReal();
    const unsigned capHeight = static_cast<unsigned>(settled([&] { return HPDF_Font_GetCapHeight(currentFont_); }));
    const double size = fontSize_.toReal();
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
        const double radians = finiteNumber(angle->toReal()) / 180 * 3.141592;
        sine = real(std::sin(radians));
        cosine = real(std::cos(radians));
    }
    // Every line feed ends a line; the bytes after the last one form a line
    // only when there are any.
    String storage;
    const String& converted = inWinAnsi(text, storage);
    const std::string_view all = converted.view();
    const bool oneLine = all.find('\n') == std::string_view::npos;
    std::size_t start = 0;
    String split;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? all.size() : end;
        if (!oneLine) split = String::fromBytes(all.data() + start, stop - start);
        const String& line = oneLine ? converted : split;
        double lineX = x.toReal();
        if (centre) lineX -= measure(line) * 0.5;
        if (right) lineX -= measure(line);
        const HPDF_STATUS status = settled([&] {
            if (!angle) return HPDF_Page_TextOut(page(), real(lineX), real(lineY), line.c_str());
            const HPDF_STATUS placed =
                HPDF_Page_SetTextMatrix(page(), cosine, sine, -sine, cosine, real(lineX), real(lineY));
            return placed == HPDF_OK ? HPDF_Page_ShowText(page(), line.c_str()) : placed;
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
    String storage;
    settled([&] {
        return HPDF_Page_TextRect(page(), real(x), real(y + height), real(x + width), real(y),
                                  inWinAnsi(text, storage).c_str(), libraryAlignment(alignment), nullptr);
    });
    settled([&] { return HPDF_Page_EndText(page()); });
    return true;
}

// A halving search over prefixes that end between characters, so that a
// UTF-8 sequence is never cut. It runs on the converted text, in which
// every character is one byte, and maps the answer back to the original.
String PDFFile::clipText(const String& text, double maxWidth) {
    if (!hasPage()) return String();
    String storage;
    const String& converted = inWinAnsi(text, storage);
    std::uint32_t lo = 0;
    std::uint32_t hi = converted.length() + 1;
    std::uint32_t characters = 0;
    bool exact = false;
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const double width = measure(converted.substr(0, mid));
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
    std::uint32_t bytes = 0;
    for (std::uint32_t i = 0; i < characters; ++i) bytes += characterLength(text.view().data() + bytes, text.length() - bytes);
    return text.substr(0, bytes);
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
