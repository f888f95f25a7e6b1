#pragma once

#include <hpdf.h>

#include <optional>
#include <vector>

#include "core/String.h"
#include "pdf/DocumentHandle.h"
#include "pdf/ImageCache.h"

// How PARAGRAPH lays out its lines inside the rectangle.
enum class ParagraphAlignment { Left, Right, Centre, Justify };
// How SETLINESTYLE joins the segments of a path and ends open lines.
enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };

// The document layer: the only code that talks to libharu. It owns the
// document, its pages, the current font, the picture cache and its own error
// state (a message in lastError and a sticky errorFlag that only open clears).
// After a failed libharu call it clears the library's error state, so that an
// ignored failure never blocks later pages, loads or the final save.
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
    // Frees the document; harmless when none is open.
    void close();
    int pageCount() const { return static_cast<int>(pages_.size()); }
    String lastError() const { return lastError_; }
    bool errorFlag() const { return errorFlag_; }
    bool isOpen() const { return isOpen_; }

    // Adds a page of a named size and orientation and applies the current font.
    bool newPage(const String& sizeName, const String& orientation);
    float pageWidth() const;
    float pageHeight() const;
    float pageCentre() const;

    // Loads and embeds a TrueType font; its name, or "" when it cannot be loaded.
    String loadTrueTypeFont(const String& path);
    // Selects a standard font (by alias) or a loaded one at a size on the current page.
    bool setFont(const String& name, const String& size);

    // Texts are UTF-8 or Windows-1252; they are measured and printed in the
    // fonts' Windows-1252 encoding (see WinAnsi.h).
    double textWidth(const String& text);
    bool printText(const String& x, const String& y, const String& alignment, const String& text);
    bool printRotatedText(const String& x, const String& y, const String& angle, const String& alignment,
                          const String& text);
    bool printInRectangle(double x, double y, double width, double height, ParagraphAlignment alignment,
                          const String& text);
    // The longest prefix narrower than maxWidth (or one exactly as wide).
    String clipText(const String& text, double maxWidth);

    bool setLineStyle(double width, LineJoin join, LineCap cap);
    bool drawLine(double x1, double y1, double x2, double y2);
    bool drawRectangle(double x, double y, double width, double height, bool fill);
    bool drawCircle(double x, double y, double radius, bool fill);
    bool setStrokeColor(double red, double green, double blue);
    bool setFillColor(double red, double green, double blue);

    bool insertImage(const String& path, double x, double y, double width, double height);
    bool insertScaledImage(const String& path, double x, double y, double scale);

    const String& fontName() const { return fontName_; }
    const String& fontSize() const { return fontSize_; }

private:
    bool hasPage() const { return !pages_.empty(); }
    HPDF_Page page() const { return pages_[static_cast<std::size_t>(currentPage_)]; }
    void fail(const String& message) {
        errorFlag_ = true;
        lastError_ = message;
    }
    HPDF_Doc document() const { return document_.get(); }
    // Makes a libharu call whose failure is handled or ignored, then clears
    // the library's sticky error state; the call's result is passed on.
    template <typename Call>
    auto settled(Call&& call) -> decltype(call()) {
        auto result = call();
        resetLibraryError();
        return result;
    }
    // After a failed call: the library's error code, its error state cleared.
    HPDF_STATUS takeLibraryError();
    void resetLibraryError() const;
    // The width of a text already in the fonts' encoding.
    double measure(const String& winAnsiText);
    bool printLines(const String& x, const String& y, const String* angle, const String& alignment,
                    const String& text);
    // The image of a path, or -1 with lastError set when its type is unsupported.
    int cachedImage(const String& path);
    bool placeImage(const String& path, HPDF_Image image, double x, double y, double width, double height);

    bool errorFlag_ = false;
    String lastError_;
    bool isOpen_ = false;
    DocumentHandle document_;
    HPDF_Font currentFont_ = nullptr;
    String outputPath_;
    std::vector<HPDF_Page> pages_;
    // The pictures of the open document; they belong to it and go with it.
    std::optional<ImageCache> imageCache_;
    int currentPage_ = 0;
    String fontName_ = "Helvetica";
    String fontSize_ = "12";
    String encodingName_;
};
