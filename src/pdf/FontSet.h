#pragma once

#include <hpdf.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"
#include "pdf/TextEncoding.h"
#include "pdf/TrueTypeFont.h"
#include "text/Shaping.h"

// The kinds of font a text is prepared for: none (a page the font has not
// been applied to), a standard Latin font, Symbol or ZapfDingbats, a loaded
// TrueType font.
enum class FontKind { None, Latin, Symbolic, TrueType };

// A TrueType file read and checked, shared by the documents of a process
// that load it while it stays the same file (see core/SharedInputs.h).
struct FontFile {
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile();

    std::unique_ptr<TrueTypeFont> font;  // read as libharu reads it
    bool collection = false;             // a .ttc, whose face libharu is told
    std::uint32_t face = 0;              // the face of a collection
    // The face as HarfBuzz shapes with it, made the first time a text needs it.
    std::unique_ptr<ShapingFont> shaping;
    // What libharu is given to load: an unnamed copy of the bytes that were
    // checked (frozen, a descriptor kept open while the file is shared),
    // or, where the system has none, the file's own path.
    int frozen = -1;
    std::string loadFrom;
    // libharu's glyph for every 16-bit code (see GlyphLookup.h), found the
    // first time a document asks for the font's UTF-8 form.
    std::vector<HPDF_UINT16> glyphs;
};

// A TrueType font loaded into the document.
struct LoadedFont {
    std::shared_ptr<FontFile> file;
    // The characters already measured in libharu's copy of the font to have
    // their deeper glyph parts embedded (see TrueTypeFont::Coverage).
    std::set<std::uint32_t> marked;
    // libharu's copy looks glyphs up in the one-segment form (GlyphLookup.h).
    bool glyphTableSet = false;
    // Its glyph form (see GlyphText.h), made when a text first needs it,
    // and each glyph drawn with it, with the text it stands for ("" when
    // it stands for none by itself), by glyph.
    HPDF_Font glyphForm = nullptr;
    std::map<std::uint32_t, std::u16string> glyphText;
};

// The font the script applied last, recorded once.
struct AppliedFont {
    // As the script named and sized it; kept from page to page and applied
    // again to every new page.
    String name = "Helvetica";
    String sizeText = "12";
    double sizeNumber = 12;  // sizeText read as a number
    // The cap height of the font looked up last, as libharu gives it, even
    // when that font could not be applied (multi-line text steps by it).
    unsigned capHeight = 0;
    // The font on the current page; kind None until it has been applied there.
    std::string baseFont;  // as libharu names it
    FontKind kind = FontKind::None;
    float size = 0;  // as libharu takes it
    LoadedFont* trueType = nullptr;
    // Its font objects: in the document's encoding (the one applied), then
    // in each single-byte encoding (by SingleByteEncoding) and in UTF-8, each
    // looked up when a text first needs it.
    HPDF_Font font = nullptr;
    std::array<HPDF_Font, std::size(singleByteEncodings)> singleByte{};
};

// The fonts of a document: the standard fonts by their aliases, the loaded
// TrueType fonts, the applied font and the font object set on the current
// page. The document is handed to each operation that asks libharu.
class FontSet {
public:
    // Sets the encoding that fonts are looked up with.
    void setEncoding(const String& name) { encodingName_ = name; }
    // Whether the standard fonts are embedded (PDF/A, see StandardFontFiles.h):
    // each is then printed with the metric-compatible free font Debian ships.
    void embedStandardFonts(bool embed) { embedStandard_ = embed; }
    // Loads and embeds a TrueType file (a collection's face of that index);
    // the name libharu gave the font, or "" with why set when the file cannot
    // be read or is one libharu could not read safely.
    String load(HPDF_Doc document, const String& path, std::uint32_t face, std::string& why);

    // A font as find looks it up: libharu's name for it (a view of a
    // literal or of the script's name, NUL-terminated) and its object.
    struct Found {
        std::string_view baseFont;
        HPDF_Font font = nullptr;
    };
    // The font of a name (a standard alias in any letter case, else a font's
    // own name up to a NUL) in the document's encoding, its object null when
    // libharu has no such font; its cap height becomes the applied font's.
    Found find(HPDF_Doc document, const String& name);
    // Sets a font that find gave for the name on the page at a size and
    // makes it the applied font; false when libharu refuses the size.
    bool apply(HPDF_Doc document, HPDF_Page page, const String& name, const String& size, const Found& found);
    const AppliedFont& applied() const { return applied_; }

    // A new page has no font until one is applied to it.
    void leavePage();
    // Forgets the document's fonts (a closed document's fonts go with it).
    void closeDocument();

    // The applied standard font's object in a single-byte encoding, null
    // when libharu has none.
    HPDF_Font inEncoding(HPDF_Doc document, SingleByteEncoding encoding);
    // The applied TrueType font's glyph form (see GlyphText.h), null when
    // libharu cannot make it.
    HPDF_Font glyphForm(HPDF_Doc document);
    // The applied TrueType font as HarfBuzz shapes with it.
    ShapingFont& shapingFont();
    // The distance between the lines of a multi-line text in the applied
    // font: the font size times its cap height in whole halves of the size
    // (so cap heights of 500 to 999 step by the size, lower ones not at
    // all, as the program always has), except for a TrueType font that
    // gives no cap height (libharu takes it from the glyph of "H", which
    // fonts of Chinese or Japanese alone may lack): its ascent less its
    // descent, or its font box's height where it gives neither.
    double lineStep(HPDF_Doc document) const;
    // Why some text of the document has no Unicode meaning a reader can
    // find (PDF/A-2u and -3u ask for one for every glyph): a font with
    // symbols of its own encoding, or a shaped glyph that stands for no
    // character by itself; "" when every text has one.
    std::string withoutUnicode() const;
    // A character a TrueType font has no glyph for printed as "?" in a font
    // without one, so as the font's .notdef glyph, which PDF/A forbids.
    void noteNotdef() { notdefDrawn_ = true; }
    bool notdefDrawn() const;
    // Writes what the glyph forms of the document need at the save (their
    // widths and ToUnicode maps).
    void finishGlyphForms(HPDF_Doc document);
    // Has libharu embed the glyph parts of the characters whole (see
    // TrueTypeFont::Coverage), each character of the applied TrueType font once.
    void markParts(HPDF_Doc document, const std::vector<std::uint32_t>& characters);

    // Sets a font object of the applied font on the page unless it is set
    // already (a null one is left alone); false when libharu refuses it.
    bool setOnPage(HPDF_Doc document, HPDF_Page page, HPDF_Font font);

private:
    // The name libharu knows a font by: a standard font's own, or, where
    // standard fonts are embedded, that of the free font loaded for it
    // (once per document); "" when that font cannot be loaded.
    std::string libraryName(HPDF_Doc document, std::string_view baseFont);
    // The applied font's object in an encoding, kept in slot once found.
    HPDF_Font lookUp(HPDF_Doc document, const char* encoding, HPDF_Font& slot);
    // The file at path, read and checked, shared when an earlier document read it; null when it cannot be used.
    static std::shared_ptr<FontFile> readFontFile(const String& path, std::uint32_t face, std::string& why);

    String encodingName_;
    AppliedFont applied_;
    // The font object set on the current page (another form of the applied
    // font after a text that needed one).
    HPDF_Font onPage_ = nullptr;
    // The TrueType fonts loaded into the document, by the name libharu gave them.
    std::map<std::string, LoadedFont> loaded_;
    bool utf8Ready_ = false;
    bool embedStandard_ = false;
    bool symbolsUsed_ = false;  // Symbol or ZapfDingbats applied to a page
    bool notdefDrawn_ = false;
    // The free fonts loaded for standard ones, by the standard name.
    std::map<std::string, std::string, std::less<>> embeddedStandard_;
};
