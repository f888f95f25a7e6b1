#pragma once

#include <hpdf.h>

#include <optional>
#include <vector>

#include "core/String.h"
#include "pdf/Archive.h"
#include "pdf/DocumentInfo.h"
#include "pdf/DocumentHandle.h"
#include "pdf/FontSet.h"
#include "pdf/FontText.h"
#include "pdf/ImageCache.h"
#include "pdf/LineStyle.h"
#include "pdf/ParagraphLayout.h"

// The document layer: the only code that talks to libharu. It owns the
// document, its pages, its fonts (see FontSet), the picture cache and its
// own error state (a message in lastError and a sticky errorFlag that only
// open clears), and draws lines, shapes, colours and pictures itself; texts
// go through FontText and, where libharu cannot lay a paragraph out,
// ParagraphLayout. After a failed libharu call the library's error state is
// cleared (see LibraryCalls.h), so that an ignored failure never blocks later
// pages, loads or the final save.
class PDFFile {
public:
    PDFFile() = default;
    PDFFile(const PDFFile&) = delete;
    PDFFile& operator=(const PDFFile&) = delete;
    ~PDFFile();

    // The message of a document libharu could not create, misspelt as the
    // program has always written it.
    static constexpr const char* createFailedMessage = "Unable to create PDF ojbect";

    // Creates a document with every stream compressed; false when libharu refuses.
    bool open(const String& outputPath);
    // Sets the encoding that fonts are looked up with; always true.
    bool setEncoding(const String& name);
    // Writes the document to the output path, all of it or nothing (see
    // OutputFile); false when the file could not be written whole.
    bool save();
    // What the document information is to hold, written at the save.
    void setDocumentInfo(const DocumentInfo& info) { info_ = info; }
    // Makes the documents opened from here on PDF/A of the level asked for
    // (see Archive.h): the standard fonts are embedded, and the save writes
    // what PDF/A asks for.
    void setArchive(const ArchiveSettings& archive) { archive_ = archive; }
    // Why the last save failed when the document could not conform; ""
    // when it failed for the file (or did not fail).
    const String& saveProblem() const { return saveProblem_; }
    // Frees the document; harmless when none is open.
    void close();
    // The number of pages added to the document.
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // The message of the last failure, "" when none since open.
    String lastError() const { return lastError_; }
    // Whether a failure was flagged since open (a picture that cannot be
    // drawn sets lastError only).
    bool errorFlag() const { return errorFlag_; }
    // Whether a document is open.
    bool isOpen() const { return isOpen_; }

    // Adds a page of a named size and orientation and applies the current
    // font; false with lastError set when libharu refuses the page or the
    // size is unknown.
    bool newPage(const String& sizeName, const String& orientation);
    // The current page's width, height and half its width; 0 without a page.
    float pageWidth() const;
    float pageHeight() const;
    float pageCentre() const;

    // Loads and embeds a TrueType font; its name, or "" when it cannot be loaded.
    String loadTrueTypeFont(const String& path, std::uint32_t face = 0);
    // Selects a standard font (by alias) or a loaded one at a size on the
    // current page; false with lastError set when there is no page, the
    // font is unknown, libharu refuses the size, or an earlier failure is
    // still flagged.
    bool setFont(const String& name, const String& size);

    // Texts are UTF-8 or Windows-1252 (see TextEncoding.h). Each is measured
    // and printed through the font object that can print its characters
    // (see FontText); characters it cannot print become "?".

    // The width of a text in the current font; 0 without a page.
    double textWidth(const String& text);
    // Prints the lines of a text (ended by line feeds) from a point, aligned
    // as the word says; false with lastError set when there is no page or
    // libharu refuses a line.
    bool printText(double x, double y, const String& alignment, const String& text);
    // After a TEXT or PARAGRAPH: how many characters printed as "?" (the
    // font has none for them), and whether the paragraph's text did not fit.
    std::uint32_t printedAsQuestionMarks() const { return printedAsQuestionMarks_; }
    bool paragraphCut() const { return paragraphCut_; }
    // Prints the lines of a text turned by an angle in degrees about its start.
    bool printRotatedText(double x, double y, double angle, const String& alignment, const String& text);
    // Lays a text out as a paragraph in a rectangle; false when there is no
    // page or libharu cannot begin the text.
    bool printInRectangle(double x, double y, double width, double height, ParagraphAlignment alignment,
                          const String& text);
    // The longest prefix narrower than maxWidth (or one exactly as wide)
    // that ends between characters; "" without a page.
    String clipText(const String& text, double maxWidth);

    // Drawing on the current page: each is false when there is no page or
    // libharu refuses a number (a negative width, a colour above 1).
    bool setLineStyle(double width, LineJoin join, LineCap cap);
    bool drawLine(double x1, double y1, double x2, double y2);
    bool drawRectangle(double x, double y, double width, double height, bool fill);
    bool drawCircle(double x, double y, double radius, bool fill);
    bool setStrokeColor(double red, double green, double blue);
    bool setFillColor(double red, double green, double blue);

    // Draws a PNG or JPEG picture in a box (a side under 0.1 takes the
    // picture's own size); false with lastError set when it cannot.
    bool insertImage(const String& path, double x, double y, double width, double height);
    // Draws a picture at a percentage of its own size (100 when not above 0).
    bool insertScaledImage(const String& path, double x, double y, double scale);

    // The font the script applied last, as it named and sized it.
    const String& fontName() const { return fonts_.applied().name; }
    const String& fontSize() const { return fonts_.applied().sizeText; }

private:
    bool hasPage() const { return !pages_.empty(); }
    HPDF_Page page() const { return pages_[static_cast<std::size_t>(currentPage_)]; }
    void fail(const String& message) {
        errorFlag_ = true;
        lastError_ = message;
    }
    HPDF_Doc document() const { return document_.get(); }
    bool printLines(double x, double y, const double* angle, const String& alignment, const String& text);
    // The image of a path, or -1 with lastError set when its type is unsupported.
    int cachedImage(const String& path);
    bool placeImage(const String& path, HPDF_Image image, double x, double y, double width, double height);

    bool errorFlag_ = false;
    String lastError_;
    bool isOpen_ = false;
    DocumentHandle document_;
    String outputPath_;
    DocumentInfo info_;
    ArchiveSettings archive_;
    String saveProblem_;
    // What keeps the document from being PDF/A, found as it was drawn.
    std::string archiveProblem_;
    std::uint32_t printedAsQuestionMarks_ = 0;
    bool paragraphCut_ = false;
    std::vector<HPDF_Page> pages_;
    int currentPage_ = 0;
    // The pictures of the open document; they belong to it and go with it.
    std::optional<ImageCache> imageCache_;
    FontSet fonts_;
    // The text being printed or measured, kept so that its buffers are reused.
    FontText text_;
};
