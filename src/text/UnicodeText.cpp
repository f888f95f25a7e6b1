/*
 * Applies Unicode's rules to text through ICU, which works on UTF-16. Code points therefore pass
 * through toUtf16, whose owner list leads from a unit's offset back to the character's index.
 * normalizeText and clusterStarts ask needsUnicodeRules first and answer simple text without ICU,
 * while lineBreakOpportunities goes to ICU for any text. A raw byte shows ICU a U+FFFD in its
 * place but stays unchanged in the text itself.
 */
#include "text/UnicodeText.h"

#include <string>

#include "core/ResourceError.h"
#include "text/TextLibraries.h"

namespace {

// Gives exactly one entry for each character, so indexes found in the result also hold for the
// text.
std::vector<std::uint32_t> codePointsOf(std::span<const TextCharacter> text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    // A raw byte is no character: ICU sees a replacement character there.
    for (const TextCharacter& c : text) out.push_back(c.raw ? 0xFFFD : c.codePoint);
    return out;
}

// Called before a result is used. ICU's warnings are negative codes and pass; only codes above
// zero throw.
void checked(UErrorCode status) {
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(status)) throw ResourceError(std::string("The text engine failed (ICU error ") +
                                               std::to_string(static_cast<int>(status)) + ")");
}

// The boundaries an ICU break iterator of a kind finds in the code points:
// for each code point, whether one falls before it.
void boundaries(UBreakIteratorType kind, std::span<const std::uint32_t> codePoints, std::vector<std::uint8_t>& at) {
    const TextLibraries& icu = textLibraries();
    std::u16string units;
    std::vector<std::uint32_t> owner;
    toUtf16(codePoints, units, owner);
    at.assign(codePoints.size(), 0);
    if (units.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    // The iterator reads the units in place, so they must stay unchanged until it is closed.
    UBreakIterator* it = icu.brk_open(kind, "", reinterpret_cast<const UChar*>(units.data()),
                                      static_cast<std::int32_t>(units.size()), &status);
    checked(status);
    // Offset 0 and the end of the text are boundaries too, but are left out: the end has no owner
    // entry. For U+1F600 and "a" the owners are 0, 0, 1, so a boundary at unit 2 marks character
    // 1.
    for (std::int32_t b = icu.brk_first(it); b != UBRK_DONE; b = icu.brk_next(it))
        if (b > 0 && static_cast<std::size_t>(b) < units.size()) at[owner[static_cast<std::size_t>(b)]] = 1;
    icu.brk_close(it);
}

}  // namespace

void appendUtf16(std::u16string& out, std::uint32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    if (c >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

void toUtf16(std::span<const std::uint32_t> codePoints, std::u16string& units, std::vector<std::uint32_t>& owner) {
    units.clear();
    owner.clear();
    for (std::uint32_t i = 0; i < codePoints.size(); ++i) {
        appendUtf16(units, codePoints[i]);
        // Only the new entries take the value i, one or two of them, so owner stays as long as
        // units.
        owner.resize(units.size(), i);
    }
}

bool needsUnicodeRules(std::span<const TextCharacter> text) {
    for (const TextCharacter& c : text)
        if (!c.raw && c.codePoint >= 0x300) return true;
    return false;
}

void normalizeText(std::vector<TextCharacter>& text) {
    if (!needsUnicodeRules(text)) return;
    const TextLibraries& icu = textLibraries();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = icu.norm2_getNFCInstance(&status);
    checked(status);
    std::u16string units;
    std::vector<std::uint32_t> owner;
    std::vector<std::uint32_t> codePoints;
    for (const TextCharacter& c : text) codePoints.push_back(c.raw ? 0xFFFD : c.codePoint);
    toUtf16(codePoints, units, owner);
    // The length of the start already known to be in NFC. When that is the whole text, nothing is
    // changed.
    const std::int32_t same = icu.norm2_spanQuickCheckYes(nfc, reinterpret_cast<const UChar*>(units.data()),
                                                          static_cast<std::int32_t>(units.size()), &status);
    checked(status);
    if (static_cast<std::size_t>(same) == units.size()) return;
    // Pieces that normalise by themselves (each starts where NFC has a
    // boundary, or at a raw byte, which stays as it is); what a piece
    // becomes ends where the piece ended in the script's text.
    std::vector<TextCharacter> out;
    out.reserve(text.size());
    std::u16string piece;
    std::u16string normalized;
    for (std::size_t start = 0; start < text.size();) {
        if (text[start].raw) {
            out.push_back(text[start++]);
            continue;
        }
        // The first character joins without a boundary test, so the loop moves on even when the
        // text starts with a combining mark. For e, U+0301, x the pieces are [0, 2) and [2, 3).
        std::size_t end = start + 1;
        while (end < text.size() && !text[end].raw &&
               !icu.norm2_hasBoundaryBefore(nfc, static_cast<UChar32>(text[end].codePoint)))
            ++end;
        codePoints.clear();
        for (std::size_t i = start; i < end; ++i) codePoints.push_back(text[i].codePoint);
        toUtf16(codePoints, piece, owner);
        // NFC makes UTF-16 at most three times as long. A result that did not fit would come back
        // as a failure and throw.
        normalized.resize(piece.size() * 3 + 8);
        const std::int32_t written = icu.norm2_normalize(
            nfc, reinterpret_cast<const UChar*>(piece.data()), static_cast<std::int32_t>(piece.size()),
            reinterpret_cast<UChar*>(normalized.data()), static_cast<std::int32_t>(normalized.size()), &status);
        checked(status);
        const std::uint32_t pieceEnd = text[end - 1].end;
        // An unchanged piece is copied so that its characters keep their own ends; in a changed
        // one they all get pieceEnd. If e ends at 5 and its accent at 7, the é ends at 7.
        if (written == static_cast<std::int32_t>(piece.size()) && normalized.compare(0, piece.size(), piece) == 0) {
            out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(start),
                       text.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
            for (std::int32_t u = 0; u < written; ++u) {
                std::uint32_t c = normalized[static_cast<std::size_t>(u)];
                // Joins a surrogate pair into one code point and skips its second half; the length
                // test keeps the read within what was written.
                if (c >= 0xD800 && c <= 0xDBFF && u + 1 < written) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (normalized[static_cast<std::size_t>(u) + 1] - 0xDC00u);
                    ++u;
                }
                out.push_back(TextCharacter{c, pieceEnd, false});
            }
        }
        start = end;
    }
    text = std::move(out);
}

void clusterStarts(std::span<const TextCharacter> text, std::vector<std::uint8_t>& starts) {
    if (!needsUnicodeRules(text)) {
        // Each character starts a cluster except a line feed after a carriage return: a, CR, LF, b
        // gives 1, 1, 0, 1.
        starts.assign(text.size(), 1);
        for (std::size_t i = 1; i < text.size(); ++i)
            if (text[i].codePoint == '\n' && text[i - 1].codePoint == '\r' && !text[i].raw && !text[i - 1].raw)
                starts[i] = 0;
        return;
    }
    boundaries(UBRK_CHARACTER, codePointsOf(text), starts);
    // Needed because boundaries() never marks offset 0.
    if (!starts.empty()) starts[0] = 1;
}

// Places where a break is allowed and where it is required are marked alike. "ab cd" gives 0, 0,
// 0, 1, 0, as the break falls after the space.
void lineBreakOpportunities(std::span<const std::uint32_t> codePoints, std::vector<std::uint8_t>& breaks) {
    boundaries(UBRK_LINE, codePoints, breaks);
    if (!breaks.empty()) breaks[0] = 0;
}

bool isIgnorable(std::uint32_t codePoint) {
    // U+00AD, the soft hyphen, is the lowest default ignorable, so characters below it are
    // answered without loading ICU.
    if (codePoint < 0xAD) return false;
    return textLibraries().hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// The two ranges and U+007F are the whole category, so no lookup is needed; U+00A0, the no-break
// space, is outside it.
bool isControl(std::uint32_t codePoint) {
    if (codePoint < 0x20 || codePoint == 0x7F) return true;
    return codePoint >= 0x80 && codePoint < 0xA0;
}
