#include "pdf/PDFFile.h"

#include <cmath>
#include <cstring>

#include <array>
#include <string_view>

#include "pdf/LibraryCalls.h"
#include "pdf/OutputFile.h"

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

// Intermediate page tree nodes of this many pages each let a document grow
// past the 32,767 entries that one page array can hold.
constexpr HPDF_UINT pagesPerNode = 8192;

// The text up to its first NUL, as libharu sees a C text.
std::string_view upToNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

PDFFile::~PDFFile() = default;  // the document handle frees a document still open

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
    settled(document(), [&] { return HPDF_SetPagesConfiguration(document(), pagesPerNode); });
    fonts_.embedStandardFonts(archive_.on());
    archiveProblem_.clear();
    isOpen_ = true;
    return true;
}

bool PDFFile::setEncoding(const String& name) {
    fonts_.setEncoding(name);
    return true;
}

bool PDFFile::save() {
    if (!isOpen_) return false;
    writeDocumentInfo(document(), info_);
    fonts_.finishGlyphForms(document());
    saveProblem_ = String();
    if (archive_.on()) {
        std::string why;
        if (!archiveProblem_.empty()) why = archiveProblem_;
        else if (fonts_.notdefDrawn())
            why = "Unable to make a PDF/A document: a character the font has no glyph for, nor one for '?', "
                  "prints as the font's empty glyph (.notdef), which PDF/A does not allow";
        if (why.empty() && archive_.conformance() == 'U') {
            why = fonts_.withoutUnicode();
            if (!why.empty())
                why = "Unable to make a PDF/A-" + std::to_string(archive_.part()) + "u document: " + why +
                      " (PDF/A-" + std::to_string(archive_.part()) + "b does not ask for it)";
        }
        if (why.empty()) why = settled(document(), [&] { return prepareArchive(document(), archive_, info_); });
        if (!why.empty()) {
            saveProblem_ = String(why.c_str());
            return false;
        }
        if (!settled(document(), [&] { return setContentIdentifier(document()); })) return false;
    }
    // Nothing is written unless all of it is: see OutputFile.
    OutputFile output;
    if (!output.open(outputPath_.c_str())) return false;
    const bool written = output.write(
        [&](const char* path) { return settled(document(), [&] { return HPDF_SaveToFile(document(), path); }) == HPDF_OK; });
    return written && output.commit();
}

void PDFFile::close() {
    if (!isOpen_) return;
    document_.reset();
    imageCache_.reset();
    pages_.clear();
    fonts_.closeDocument();  // the fonts and their state belonged to the document
    isOpen_ = false;
}

bool PDFFile::newPage(const String& sizeName, const String& orientation) {
    const String size = sizeName.toUpper();
    const String direction = orientation.toUpper();
    HPDF_Page added = HPDF_AddPage(document());
    if (!added) {
        fail(String(static_cast<int>(takeLibraryError(document()))));
        return false;
    }
    pages_.push_back(added);
    currentPage_ = static_cast<int>(pages_.size()) - 1;
    fonts_.leavePage();  // until setFont applies the current font to the new page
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
    settled(document(), [&] {
        return HPDF_Page_SetSize(added, found->size, landscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
    });
    setFont(fonts_.applied().name, fonts_.applied().sizeText);
    return true;
}

float PDFFile::pageWidth() const { return hasPage() ? HPDF_Page_GetWidth(page()) : 0.0f; }

float PDFFile::pageHeight() const { return hasPage() ? HPDF_Page_GetHeight(page()) : 0.0f; }

float PDFFile::pageCentre() const { return hasPage() ? HPDF_Page_GetWidth(page()) * 0.5f : 0.0f; }

String PDFFile::loadTrueTypeFont(const String& path, std::uint32_t face) {
    std::string why;
    const String name = fonts_.load(document(), path, face, why);
    if (name.empty()) lastError_ = String::fromBytes(why.data(), static_cast<std::uint32_t>(why.size()));
    return name;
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
    // The font is looked up even when an earlier failure is still flagged,
    // as the program always has: its cap height is taken either way.
    const FontSet::Found found = fonts_.find(document(), name);
    if (!found.font) fail("Unknown font");
    if (errorFlag_) return false;
    if (!fonts_.apply(document(), page(), name, size, found)) {
        fail("System Error.");
        return false;
    }
    return true;
}

// The operations below trust their callers to have started a page, but a
// command inside the first NEWPAGE's own arguments passes the page test
// before any page exists: without a page they do nothing.

double PDFFile::textWidth(const String& text) {
    if (!hasPage()) return 0;
    text_.prepare(document(), fonts_, upToNul(text.view()), false);
    return text_.width(document());
}

bool PDFFile::printText(double x, double y, const String& alignment, const String& text) {
    return printLines(x, y, nullptr, alignment, text);
}

bool PDFFile::printRotatedText(double x, double y, double angle, const String& alignment, const String& text) {
    return printLines(x, y, &angle, alignment, text);
}

bool PDFFile::printLines(double x, double y, const double* angle, const String& alignment, const String& text) {
    printedAsQuestionMarks_ = 0;
    double lineY = y;
    const double lineStep = fonts_.lineStep(document());
    if (!hasPage()) {
        fail("No page available for operation");
        return false;
    }
    const bool centre = alignment.upperEquals("CENTRE") || alignment.upperEquals("CENTER");
    const bool right = alignment.upperEquals("RIGHT");

    if (settled(document(), [&] { return HPDF_Page_BeginText(page()); }) != HPDF_OK) {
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
        text_.prepare(document(), fonts_, all.substr(start, cut - start), false);
        printedAsQuestionMarks_ += text_.replacedCount();
        double lineX = x;
        if (centre) lineX -= text_.width(document()) * 0.5;
        if (right) lineX -= text_.width(document());
        const HPDF_STATUS status = settled(document(), [&]() -> HPDF_STATUS {
            if (!fonts_.setOnPage(document(), page(), text_.font())) return HPDF_PAGE_INVALID_FONT;
            if (text_.shaped()) {
                const HPDF_STATUS placed =
                    angle ? HPDF_Page_SetTextMatrix(page(), cosine, sine, -sine, cosine, real(lineX), real(lineY))
                          : HPDF_Page_TextOut(page(), real(lineX), real(lineY), "");
                if (placed != HPDF_OK) return placed;
                return text_.showShaped(document(), page(), fonts_);
            }
            const char* line = text_.cString();
            if (!angle)
                return showText(page(), line, text_.byteCount(), [&](const char* first) {
                    return HPDF_Page_TextOut(page(), real(lineX), real(lineY), first);
                });
            const HPDF_STATUS placed =
                HPDF_Page_SetTextMatrix(page(), cosine, sine, -sine, cosine, real(lineX), real(lineY));
            if (placed != HPDF_OK) return placed;
            return showText(page(), line, text_.byteCount(),
                            [&](const char* first) { return HPDF_Page_ShowText(page(), first); });
        });
        if (status != HPDF_OK) {
            fail("Unable to print text to document");
            return false;
        }
        lineY -= lineStep;
        start = stop + 1;
    }
    settled(document(), [&] { return HPDF_Page_EndText(page()); });
    return true;
}

bool PDFFile::printInRectangle(double x, double y, double width, double height, ParagraphAlignment alignment,
                               const String& text) {
    if (!hasPage()) return false;
    if (settled(document(), [&] { return HPDF_Page_BeginText(page()); }) != HPDF_OK) {
        fail("Unable to create a text object");
        return false;
    }
    // Only a TrueType font's paragraph may be laid out by its characters.
    text_.prepare(document(), fonts_, upToNul(text.view()), fonts_.applied().kind == FontKind::TrueType);
    printedAsQuestionMarks_ = text_.replacedCount();
    paragraphCut_ = false;
    if (!text_.printParagraph(document(), page(), fonts_, {x, y + height, x + width, y}, alignment, paragraphCut_)) {
        fonts_.setOnPage(document(), page(), text_.font());
        const HPDF_STATUS status = settled(document(), [&] {
            return HPDF_Page_TextRect(page(), real(x), real(y + height), real(x + width), real(y), text_.cString(),
                                      libraryAlignment(alignment), nullptr);
        });
        paragraphCut_ = status == HPDF_PAGE_INSUFFICIENT_SPACE;
    }
    settled(document(), [&] { return HPDF_Page_EndText(page()); });
    return true;
}

String PDFFile::clipText(const String& text, double maxWidth) {
    if (!hasPage()) return String();
    return text.substr(0, clippedLength(document(), fonts_, upToNul(text.view()), maxWidth));
}

bool PDFFile::setLineStyle(double width, LineJoin join, LineCap cap) {
    if (!hasPage()) return false;
    return settled(document(), [&] {
        return HPDF_Page_SetLineWidth(page(), real(width)) == HPDF_OK &&
               HPDF_Page_SetLineJoin(page(), libraryJoin(join)) == HPDF_OK &&
               HPDF_Page_SetLineCap(page(), libraryCap(cap)) == HPDF_OK;
    });
}

bool PDFFile::drawLine(double x1, double y1, double x2, double y2) {
    if (!hasPage()) return false;
    return settled(document(), [&] {
        return HPDF_Page_MoveTo(page(), real(x1), real(y1)) == HPDF_OK &&
               HPDF_Page_LineTo(page(), real(x2), real(y2)) == HPDF_OK && HPDF_Page_Stroke(page()) == HPDF_OK;
    });
}

bool PDFFile::drawRectangle(double x, double y, double width, double height, bool fill) {
    if (!hasPage()) return false;
    const HPDF_Page p = page();
    return settled(document(), [&] {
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
    return settled(document(), [&] {
        return HPDF_Page_Circle(p, real(x), real(y), real(radius)) == HPDF_OK &&
               (fill ? HPDF_Page_FillStroke(p) : HPDF_Page_Stroke(p)) == HPDF_OK;
    });
}

bool PDFFile::setStrokeColor(double red, double green, double blue) {
    if (!hasPage()) return false;
    return settled(document(), [&] { return HPDF_Page_SetRGBStroke(page(), real(red), real(green), real(blue)); }) ==
           HPDF_OK;
}

bool PDFFile::setFillColor(double red, double green, double blue) {
    if (!hasPage()) return false;
    return settled(document(), [&] { return HPDF_Page_SetRGBFill(page(), real(red), real(green), real(blue)); }) ==
           HPDF_OK;
}

int PDFFile::cachedImage(const String& path) {
    const int index = imageCache_ ? settled(document(), [&] { return imageCache_->findOrLoad(path); }) : -1;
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
    // A CMYK picture has no colours an sRGB output intent can tell (the
    // document would claim PDF/A and not be it).
    const char* colours = archive_.on() ? settled(document(), [&] { return HPDF_Image_GetColorSpace(image); }) : nullptr;
    if (archiveProblem_.empty() && colours && std::string_view(colours) == "DeviceCMYK")
        archiveProblem_ = std::string("Unable to make a PDF/A document: the picture '") + path.c_str() +
                          "' is in CMYK, which its sRGB output intent does not describe";
    const HPDF_STATUS status = settled(
        document(), [&] { return HPDF_Page_DrawImage(page(), image, real(x), real(y), real(width), real(height)); });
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
    settled(document(), [&] {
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
    const double width =
        static_cast<double>(settled(document(), [&] { return HPDF_Image_GetWidth(image); })) / 100 * scale;
    const double height =
        static_cast<double>(settled(document(), [&] { return HPDF_Image_GetHeight(image); })) / 100 * scale;
    return placeImage(path, image, x, y, width, height);
}
