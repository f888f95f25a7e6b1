#include "pdf/FontSet.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "core/FileBytes.h"
#include "core/ResourceError.h"
#include "core/SharedInputs.h"
#include "pdf/GlyphLookup.h"
#include "pdf/GlyphText.h"
#include "pdf/StandardFontFiles.h"
#include "pdf/LibraryCalls.h"

namespace {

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

// The standard fonts print Latin text, except Symbol and ZapfDingbats,
// which have their own encodings. Any other name is a loaded TrueType font
// (apply tells) or one libharu does not know.
FontKind kindOf(std::string_view baseFont) {
    if (baseFont == "Symbol" || baseFont == "ZapfDingbats") return FontKind::Symbolic;
    for (const FontAlias& alias : fontAliases)
        if (baseFont == alias.baseFont) return FontKind::Latin;
    return FontKind::Symbolic;
}

// A file libharu can open that holds exactly the given bytes and cannot
// change: an unnamed file in memory, reached through /proc. libharu keeps
// the font file open and reads the glyphs it embeds when the document is
// saved, so the font it is given must be the bytes that were checked. -1
// where the system offers none (libharu is then given the font's own path).
int frozenCopy(const std::string& bytes) {
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    const int fd = memfd_create("quorlin-font", MFD_CLOEXEC);
    if (fd < 0) {
        throwIfExhausted(errno, "a copy of a font");
        return -1;
    }
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            if (errno == ENOMEM || errno == ENOSPC) throw std::bad_alloc();
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    return fd;
}

}  // namespace

FontFile::~FontFile() {
    if (frozen >= 0) ::close(frozen);
}

std::shared_ptr<FontFile> FontSet::readFontFile(const String& path, std::uint32_t face, std::string& why) {
    // A few fonts serve most batches; a font is kept with its bytes twice
    // (checked and frozen).
    static SharedInputs<FontFile> shared(16, std::size_t{1} << 30);
    if (auto known = shared.find(path, face)) return known;
    // libharu is given only files whose tables it can read safely.
    constexpr std::size_t largestFont = 256u << 20;
    FileIdentity identity;
    auto bytes = readFileBytes(path.c_str(), largestFont, &identity);
    if (!bytes) {
        why = "the file cannot be read, or is larger than 256 MiB";
        return nullptr;
    }
    const std::size_t size = bytes->size();
    auto file = std::make_shared<FontFile>();
    file->collection = TrueTypeFont::isCollection(*bytes);
    file->face = face;
    file->frozen = frozenCopy(*bytes);
    file->font = TrueTypeFont::read(std::move(*bytes), face, &why);
    if (!file->font) return nullptr;
    file->loadFrom =
        file->frozen >= 0 ? "/proc/self/fd/" + std::to_string(file->frozen) : std::string(path.c_str());
    shared.keep(path, identity, file, 2 * size, face);
    return file;
}

String FontSet::load(HPDF_Doc document, const String& path, std::uint32_t face, std::string& why) {
    std::shared_ptr<FontFile> file = readFontFile(path, face, why);
    if (!file) return String();
    errno = 0;
    const char* name = file->collection ? HPDF_LoadTTFontFromFile2(document, file->loadFrom.c_str(), face, HPDF_TRUE)
                                        : HPDF_LoadTTFontFromFile(document, file->loadFrom.c_str(), HPDF_TRUE);
    const int openError = errno;
    const HPDF_STATUS refused = takeLibraryError(document);
    if (file.use_count() == 1 && file->frozen >= 0) {  // not shared: libharu holds a descriptor of its own
        ::close(file->frozen);
        file->frozen = -1;
    }
    if (!name) {
        throwIfExhausted(openError, path);
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(refused));
        why = refused == HPDF_FONT_EXISTS ? "a font of the same name is loaded already"
                                          : std::string("libharu refused it (error ") + code + ")";
        return String();
    }
    loaded_.emplace(name, LoadedFont{std::move(file), {}, false, nullptr, {}});  // a file loaded again keeps its first entry
    return String(name);
}

FontSet::Found FontSet::find(HPDF_Doc document, const String& name) {
    // A standard name in any letter case, else the name up to a NUL, as
    // libharu reads it; either way a NUL follows the view.
    Found found;
    for (const FontAlias& alias : fontAliases)
        if (name.upperEquals(alias.name)) {
            found.baseFont = alias.baseFont;
            break;
        }
    if (found.baseFont.empty()) found.baseFont = name.c_str();
    const std::string library = libraryName(document, found.baseFont);
    // An embedded Symbol or Dingbats font is given its own encoding, by
    // which the bytes of a text name its glyphs as the standard font's do
    // (a Windows-1252 encoding would name glyphs it does not have).
    const bool ownEncoding = library != found.baseFont && kindOf(found.baseFont) == FontKind::Symbolic;
    found.font = library.empty() ? nullptr : settled(document, [&] {
        return HPDF_GetFont(document, library.c_str(), ownEncoding ? HPDF_ENCODING_FONT_SPECIFIC : encodingName_.c_str());
    });
    applied_.capHeight = static_cast<unsigned>(settled(document, [&] { return HPDF_Font_GetCapHeight(found.font); }));
    return found;
}

bool FontSet::apply(HPDF_Doc document, HPDF_Page page, const String& name, const String& size, const Found& found) {
    const float points = real(size.toReal());
    if (settled(document, [&] { return HPDF_Page_SetFontAndSize(page, found.font, points); }) != HPDF_OK) return false;
    // Built whole before it replaces the applied font: name and found may
    // view the applied font's own name (a new page applies it again).
    applied_ = AppliedFont{.name = name,
                           .sizeText = size,
                           .sizeNumber = size.toReal(),
                           .capHeight = applied_.capHeight,
                           .baseFont = std::string(found.baseFont),
                           .kind = kindOf(found.baseFont),
                           .size = points,
                           .font = found.font};
    if (const auto loaded = loaded_.empty() ? loaded_.end() : loaded_.find(applied_.baseFont);
        loaded != loaded_.end()) {
        applied_.kind = FontKind::TrueType;
        applied_.trueType = &loaded->second;
    }
    symbolsUsed_ = symbolsUsed_ || applied_.kind == FontKind::Symbolic;
    onPage_ = found.font;
    return true;
}

void FontSet::leavePage() {
    // The script's font and the cap height stay; the rest is of the old page.
    AppliedFont kept;
    kept.name = std::move(applied_.name);
    kept.sizeText = std::move(applied_.sizeText);
    kept.sizeNumber = applied_.sizeNumber;
    kept.capHeight = applied_.capHeight;
    applied_ = std::move(kept);
    onPage_ = nullptr;
}

void FontSet::closeDocument() {
    leavePage();
    loaded_.clear();
    symbolsUsed_ = false;
    notdefDrawn_ = false;
    embeddedStandard_.clear();
    utf8Ready_ = false;
}

HPDF_Font FontSet::lookUp(HPDF_Doc document, const char* encoding, HPDF_Font& slot) {
    // libharu gives the same object for the same font and encoding, so one
    // found is kept; one not found is asked for again, as every text did.
    if (!slot) {
        const std::string library = libraryName(document, applied_.baseFont);
        if (!library.empty()) slot = settled(document, [&] { return HPDF_GetFont(document, library.c_str(), encoding); });
    }
    return slot;
}

std::string FontSet::libraryName(HPDF_Doc document, std::string_view baseFont) {
    if (!embedStandard_ || !isStandardFont(baseFont)) return std::string(baseFont);
    if (const auto known = embeddedStandard_.find(baseFont); known != embeddedStandard_.end()) return known->second;
    const std::string name = settled(document, [&] { return loadStandardFontFile(document, baseFont); });
    embeddedStandard_.emplace(std::string(baseFont), name);
    return name;
}

HPDF_Font FontSet::inEncoding(HPDF_Doc document, SingleByteEncoding encoding) {
    HPDF_Font& slot = applied_.singleByte[static_cast<std::size_t>(encoding)];
    if (!slot) settled(document, [&] { return prepareLibraryEncoder(document, encoding); });
    return lookUp(document, libraryEncodingName(encoding), slot);
}

HPDF_Font FontSet::glyphForm(HPDF_Doc document) {
    LoadedFont* loaded = applied_.trueType;
    if (!loaded) return nullptr;
    if (loaded->glyphForm) return loaded->glyphForm;
    if (!utf8Ready_) {
        settled(document, [&] { return HPDF_UseUTFEncodings(document); });
        utf8Ready_ = true;
    }
    HPDF_FontDef definition = HPDF_GetFontDef(document, applied_.baseFont.c_str());
    resetLibraryError(document);
    if (!definition) return nullptr;
    // Before libharu makes the form, which looks up every code.
    if (!loaded->glyphTableSet && sharingInputs()) {
        loaded->glyphTableSet = true;
        std::vector<HPDF_UINT16>& glyphs = loaded->file->glyphs;
        if (glyphs.empty()) glyphs = glyphsOfAllCodes(definition);
        if (!glyphs.empty()) settled(document, [&] { return useGlyphTable(definition, glyphs); });
    }
    loaded->glyphForm = settled(document, [&] { return makeGlyphForm(document, definition); });
    return loaded->glyphForm;
}

double FontSet::lineStep(HPDF_Doc document) const {
    const double size = applied_.sizeNumber;
    if (applied_.capHeight != 0 || applied_.kind != FontKind::TrueType)
        return std::ceil(size * static_cast<double>(applied_.capHeight / 500));
    return settled(document, [&] {
        const double height = HPDF_Font_GetAscent(applied_.font) - HPDF_Font_GetDescent(applied_.font);
        if (height > 0) return height / 1000 * size;
        const HPDF_Box box = HPDF_Font_GetBBox(applied_.font);
        return static_cast<double>(box.top - box.bottom) / 1000 * size;
    });
}

ShapingFont& FontSet::shapingFont() {
    FontFile& file = *applied_.trueType->file;
    if (!file.shaping) file.shaping = std::make_unique<ShapingFont>(file.font->bytes(), file.face);
    return *file.shaping;
}

std::string FontSet::withoutUnicode() const {
    if (symbolsUsed_) return "Symbol and ZapfDingbats print symbols that stand for no character";
    for (const auto& [name, loaded] : loaded_)
        for (const auto& [glyph, text] : loaded.glyphText)
            if (text.empty())
                return "a glyph of " + name + " (" + std::to_string(glyph) +
                       ") is part of a letter drawn with several and stands for no character by itself";
    return "";
}

bool FontSet::notdefDrawn() const {
    if (notdefDrawn_) return true;
    for (const auto& entry : loaded_)
        if (entry.second.glyphText.count(0) != 0) return true;
    return false;
}

void FontSet::finishGlyphForms(HPDF_Doc document) {
    for (auto& entry : loaded_) {
        LoadedFont& loaded = entry.second;
        if (loaded.glyphForm && loaded.file->shaping)
            settled(document, [&] { return finishGlyphForm(loaded.glyphForm, *loaded.file->shaping, loaded.glyphText); });
    }
}

void FontSet::markParts(HPDF_Doc document, const std::vector<std::uint32_t>& characters) {
    // libharu embeds the parts nested deeper only when it measures a
    // character that is one.
    std::set<std::uint32_t>& done = applied_.trueType->marked;
    HPDF_FontDef definition = nullptr;
    for (const std::uint32_t character : characters) {
        if (!done.insert(character).second) continue;
        if (!definition) definition = HPDF_GetFontDef(document, applied_.baseFont.c_str());
        if (definition)
            settled(document,
                    [&] { return HPDF_TTFontDef_GetCharWidth(definition, static_cast<HPDF_UINT16>(character)); });
    }
}

bool FontSet::setOnPage(HPDF_Doc document, HPDF_Page page, HPDF_Font font) {
    if (!font || font == onPage_) return true;
    if (settled(document, [&] { return HPDF_Page_SetFontAndSize(page, font, applied_.size); }) != HPDF_OK) return false;
    onPage_ = font;
    return true;
}
