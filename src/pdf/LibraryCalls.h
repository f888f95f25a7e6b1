#pragma once

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include "pdf/LineStyle.h"
#include "pdf/ParagraphLayout.h"

// How the document layer calls libharu: every call whose failure is handled
// or ignored goes through settled, and every number and code is handed over
// in the form libharu takes.

// Clears the document's error state, which libharu keeps after any failed
// call and which makes every later document-level call fail too. A call
// that failed for want of memory ends the run as running out of memory
// anywhere does (std::bad_alloc), not as that call's own failure.
inline void resetLibraryError(HPDF_Doc document) {
    if (!document) return;
    const HPDF_STATUS code = HPDF_GetError(document);
    if (code == HPDF_OK) return;
    HPDF_ResetError(document);
    if (code == HPDF_FAILD_TO_ALLOC_MEM) throw std::bad_alloc();
}

// After a failed call: the library's error code, its error state cleared.
inline HPDF_STATUS takeLibraryError(HPDF_Doc document) {
    const HPDF_STATUS code = HPDF_GetError(document);
    resetLibraryError(document);
    return code;
}

// Makes a libharu call on the document, then clears the library's error
// state; the call's result is passed on.
template <typename Call>
auto settled(HPDF_Doc document, Call&& call) -> decltype(call()) {
    auto result = call();
    resetLibraryError(document);
    return result;
}

// Shows a text of length bytes at the current text position, first
// through show (a TextOut at a point, or ShowText). libharu shows nothing
// of a text longer than HPDF_LIMIT_MAX_STRING_LEN bytes, and says nothing:
// a longer text is shown in pieces that continue one another on the line,
// each cut where a character starts (never before a UTF-8 continuation
// byte; a single-byte text is cut at most three bytes earlier for that).
template <typename Show>
HPDF_STATUS showText(HPDF_Page page, const char* text, std::size_t length, Show&& show) {
    if (length <= HPDF_LIMIT_MAX_STRING_LEN) [[likely]]
        return show(text);
    std::string piece;
    for (std::size_t at = 0; at < length;) {
        std::size_t end = std::min(length, at + HPDF_LIMIT_MAX_STRING_LEN);
        for (std::size_t back = 0; end < length && back < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        piece.assign(text + at, end - at);
        const HPDF_STATUS status = at == 0 ? show(piece.c_str()) : HPDF_Page_ShowText(page, piece.c_str());
        if (status != HPDF_OK) return status;
        at = end;
    }
    return HPDF_OK;
}

// A number as libharu takes it. No infinity or NaN may reach libharu (it
// writes them as bytes that break the page): an infinity becomes libharu's
// largest number of its sign, NaN becomes 0. Every other number is kept.
inline double finiteNumber(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value > 0 ? HPDF_LIMIT_MAX_REAL : HPDF_LIMIT_MIN_REAL;
    return value;
}

// A number narrowed to libharu's single precision; one beyond it becomes
// libharu's largest number of its sign, NaN becomes 0.
inline float real(double value) {
    // Most numbers are in range (NaN is not: it fails both tests).
    if (value >= -std::numeric_limits<float>::max() && value <= std::numeric_limits<float>::max()) [[likely]]
        return static_cast<float>(value);
    value = finiteNumber(value);
    if (value > std::numeric_limits<float>::max()) return HPDF_LIMIT_MAX_REAL;
    if (value < -std::numeric_limits<float>::max()) return HPDF_LIMIT_MIN_REAL;
    return static_cast<float>(value);
}

// libharu's codes for the paragraph alignments, line joins and line caps:
// each table lists them in the order of its enum, so that a value indexes
// its code, and is as long as its enum.
inline constexpr HPDF_TextAlignment alignmentCodes[] = {HPDF_TALIGN_LEFT, HPDF_TALIGN_RIGHT, HPDF_TALIGN_CENTER,
                                                        HPDF_TALIGN_JUSTIFY};
inline constexpr HPDF_LineJoin joinCodes[] = {HPDF_MITER_JOIN, HPDF_ROUND_JOIN, HPDF_BEVEL_JOIN};
inline constexpr HPDF_LineCap capCodes[] = {HPDF_BUTT_END, HPDF_ROUND_END, HPDF_PROJECTING_SCUARE_END};
static_assert(std::size(alignmentCodes) == static_cast<std::size_t>(ParagraphAlignment::Justify) + 1);
static_assert(std::size(joinCodes) == static_cast<std::size_t>(LineJoin::Bevel) + 1);
static_assert(std::size(capCodes) == static_cast<std::size_t>(LineCap::Square) + 1);

inline HPDF_TextAlignment libraryAlignment(ParagraphAlignment alignment) {
    return alignmentCodes[static_cast<std::size_t>(alignment)];
}
inline HPDF_LineJoin libraryJoin(LineJoin join) { return joinCodes[static_cast<std::size_t>(join)]; }
inline HPDF_LineCap libraryCap(LineCap cap) { return capCodes[static_cast<std::size_t>(cap)]; }
