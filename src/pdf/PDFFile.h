#pragma once

#include <hpdf.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"
#include "pdf/DocumentHandle.h"
#include "pdf/ImageCache.h"
#include "pdf/TrueTypeFont.h"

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

    // Texts are UTF-8 or Windows-1252 (see TextEncoding.h). Each is measured
    // and printed through the font object that can print its characters
    // (see prepare); characters it cannot print become "?".
    double textWidth(const String& text);
    bool printText(double x, double y, const String& alignment, const String& text);
    bool printRotatedText(double x, double y, double angle, const String& alignment, const String& text);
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
    auto settled(Call&& call) const -> decltype(call()) {
        auto result = call();
        resetLibraryError();
        return result;
    }
    // After a failed call: the library's error code, its error state cleared.
    HPDF_STATUS takeLibraryError();
    void resetLibraryError() const;
    // What prints a text: a font object, the bytes it is given, and, when
    // asked for, where each character ends in the text and in the bytes.
    // Where every character is one byte in both (ASCII), the ends are not
    // listed: character i ends at i + 1.
    struct FontText {
        HPDF_Font font = nullptr;
        std::string_view bytes;
        std::string storage;
        std::vector<std::uint32_t> textEnds;
        std::vector<std::uint32_t> byteEnds;
        bool oneBytePerCharacter = false;
        // The bytes as a NUL-terminated text, copied only when they are not one.
        const char* cString();
        std::uint32_t characterCount() const {
            return oneBytePerCharacter ? static_cast<std::uint32_t>(bytes.size())
                                       : static_cast<std::uint32_t>(byteEnds.size());
        }
        std::uint32_t textEnd(std::uint32_t character) const {
            return oneBytePerCharacter ? character + 1 : textEnds[character];
        }
        std::uint32_t byteEnd(std::uint32_t character) const {
            return oneBytePerCharacter ? character + 1 : byteEnds[character];
        }
    };
    // The kinds of font a text is prepared for.
    enum class FontKind { None, Latin, Symbolic, TrueType };
    // The font the last successful setFont applied to the current page.
    struct AppliedFont {
        HPDF_Font font = nullptr;
        FontKind kind = FontKind::None;
        std::string name;
        TrueTypeFont* trueType = nullptr;
        float size = 0;
    };
    static FontKind kindOf(std::string_view baseFont);
    void prepare(std::string_view text, FontText& out, bool withCharacters);
    void prepareSingleByte(std::string_view text, FontText& out, bool withCharacters);
    void prepareTrueType(std::string_view text, FontText& out, bool withCharacters);
    // The standard font of the applied one in another encoding, the applied
    // TrueType font in UTF-8; null when libharu has none.
    HPDF_Font fontInEncoding(const char* encoding);
    // Sets the font on the current page unless it is set already.
    bool usePageFont(HPDF_Font font);
    // The width of bytes printed with the font at the applied size.
    double measure(HPDF_Font font, std::string_view bytes) const;
    // The width of the first characters of a prepared text.
    double measurePrefix(const FontText& text, std::uint32_t characters) const;
    bool layOutParagraph(FontText& text, std::string_view original, double left, double top, double right,
                         double bottom, ParagraphAlignment alignment);
    bool printLines(double x, double y, const double* angle, const String& alignment, const String& text);
    // The image of a path, or -1 with lastError set when its type is unsupported.
    int cachedImage(const String& path);
    bool placeImage(const String& path, HPDF_Image image, double x, double y, double width, double height);

    bool errorFlag_ = false;
    String lastError_;
    bool isOpen_ = false;
    DocumentHandle document_;
    HPDF_Font currentFont_ = nullptr;
    unsigned currentCapHeight_ = 0;  // the current font's cap height, as libharu gives it
    String outputPath_;
    std::vector<HPDF_Page> pages_;
    // The pictures of the open document; they belong to it and go with it.
    std::optional<ImageCache> imageCache_;
    int currentPage_ = 0;
    String fontName_ = "Helvetica";
    String fontSize_ = "12";
    double fontSizeNumber_ = 12;  // fontSize_ read as a number
    String encodingName_;
    AppliedFont applied_;
    // The font object set on the current page (another encoding of the
    // applied font after a text that needed one).
    HPDF_Font pageFont_ = nullptr;
    // The TrueType fonts loaded into the document, by the name libharu gave them.
    std::map<std::string, std::unique_ptr<TrueTypeFont>> trueTypeFonts_;
    bool utf8Ready_ = false;
    // The characters already marked in libharu's copy of a font, per font.
    std::map<TrueTypeFont*, std::set<std::uint32_t>> marked_;
    FontText scratch_;
};
