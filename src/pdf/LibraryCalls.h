#pragma once

#include <hpdf.h>

#include <cmath>
#include <limits>

#include "pdf/LineStyle.h"
#include "pdf/ParagraphLayout.h"

// How the document layer calls libharu: every call whose failure is handled
// or ignored goes through settled, and every number and code is handed over
// in the form libharu takes.

// Clears the document's error state, which libharu keeps after any failed
// call and which makes every later document-level call fail too.
inline void resetLibraryError(HPDF_Doc document) {
    if (document && HPDF_GetError(document) != HPDF_OK) HPDF_ResetError(document);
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

// No default in these switches: the compiler checks that every case is mapped.

// libharu's code for a paragraph alignment.
inline HPDF_TextAlignment libraryAlignment(ParagraphAlignment alignment) {
    switch (alignment) {
        case ParagraphAlignment::Left: return HPDF_TALIGN_LEFT;
        case ParagraphAlignment::Right: return HPDF_TALIGN_RIGHT;
        case ParagraphAlignment::Centre: return HPDF_TALIGN_CENTER;
        case ParagraphAlignment::Justify: return HPDF_TALIGN_JUSTIFY;
    }
    return HPDF_TALIGN_LEFT;
}

// libharu's code for a line join.
inline HPDF_LineJoin libraryJoin(LineJoin join) {
    switch (join) {
        case LineJoin::Miter: return HPDF_MITER_JOIN;
        case LineJoin::Round: return HPDF_ROUND_JOIN;
        case LineJoin::Bevel: return HPDF_BEVEL_JOIN;
    }
    return HPDF_MITER_JOIN;
}

// libharu's code for a line cap.
inline HPDF_LineCap libraryCap(LineCap cap) {
    switch (cap) {
        case LineCap::Butt: return HPDF_BUTT_END;
        case LineCap::Round: return HPDF_ROUND_END;
        case LineCap::Square: return HPDF_PROJECTING_SCUARE_END;
    }
    return HPDF_BUTT_END;
}
