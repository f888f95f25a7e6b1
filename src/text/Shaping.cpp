#include "text/Shaping.h"

#include <algorithm>
#include <new>
#include <string>

#include "text/TextLibraries.h"
#include "text/UnicodeText.h"

ShapingFont::ShapingFont(std::string_view bytes, std::uint32_t face) {
    const TextLibraries& hb = textLibraries();
    blob_ = hb.blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                           nullptr);
    face_ = hb.face_create(blob_, face);
    font_ = hb.font_create(face_);
    buffer_ = hb.buffer_create();
    unitsPerEm_ = hb.face_get_upem(face_);
    if (unitsPerEm_ == 0) unitsPerEm_ = 1000;
    hb.font_set_scale(font_, static_cast<int>(unitsPerEm_), static_cast<int>(unitsPerEm_));
}

ShapingFont::~ShapingFont() {
    const TextLibraries& hb = textLibraries();
    hb.buffer_destroy(buffer_);
    hb.font_destroy(font_);
    hb.face_destroy(face_);
    hb.blob_destroy(blob_);
}

std::uint32_t ShapingFont::glyphOf(std::uint32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    return textLibraries().font_get_nominal_glyph(font_, codePoint, &glyph) ? glyph : 0;
}

std::int32_t ShapingFont::advanceOf(std::uint32_t glyph) const {
    return textLibraries().font_get_glyph_h_advance(font_, glyph);
}

namespace {

// The script of a character for cutting runs: characters common to every
// script (spaces, digits, punctuation) and marks take their neighbours'.
hb_script_t scriptOf(const TextLibraries& hb, std::uint32_t codePoint) {
    const hb_script_t script = hb.unicode_script(hb.unicode_funcs_get_default(), codePoint);
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN
               ? HB_SCRIPT_INVALID
               : script;
}

}  // namespace

void ShapingFont::shapeLine(std::span<const std::uint32_t> line, std::vector<ShapedGlyph>& out) {
    out.clear();
    if (line.empty()) return;
    const TextLibraries& icu = textLibraries();
    std::u16string units;
    std::vector<std::uint32_t> owner;  // the character of each unit
    toUtf16(line, units, owner);
    owner.push_back(static_cast<std::uint32_t>(line.size()));
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = icu.bidi_open();
    if (!bidi) throw std::bad_alloc();
    icu.bidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), static_cast<std::int32_t>(units.size()),
                     UBIDI_DEFAULT_LTR, nullptr, &status);
    const std::int32_t runs = U_SUCCESS(status) ? icu.bidi_countRuns(bidi, &status) : 0;
    if (U_FAILURE(status)) {
        // Not expected for a line of valid characters: it is drawn as one
        // left-to-right run rather than not at all.
        icu.bidi_close(bidi);
        shapePiece(line, 0, static_cast<std::uint32_t>(line.size()), false, out);
        return;
    }
    for (std::int32_t r = 0; r < runs; ++r) {
        std::int32_t start = 0;
        std::int32_t length = 0;
        const UBiDiDirection direction = icu.bidi_getVisualRun(bidi, r, &start, &length);
        const std::uint32_t from = owner[static_cast<std::size_t>(start)];
        const std::uint32_t to = owner[static_cast<std::size_t>(start + length)];
        const bool rightToLeft = direction == UBIDI_RTL;
        // The run's pieces of one script, in logical order; a right-to-left
        // run draws its last piece first.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;
        hb_script_t current = HB_SCRIPT_INVALID;
        std::uint32_t pieceStart = from;
        for (std::uint32_t i = from; i < to; ++i) {
            const hb_script_t script = scriptOf(icu, line[i]);
            if (script == HB_SCRIPT_INVALID) continue;
            if (current != HB_SCRIPT_INVALID && script != current) {
                // Common characters just before the change stay with the piece before.
                pieces.emplace_back(pieceStart, i);
                pieceStart = i;
            }
            current = script;
        }
        pieces.emplace_back(pieceStart, to);
        if (rightToLeft) std::reverse(pieces.begin(), pieces.end());
        for (const auto& [a, b] : pieces) shapePiece(line, a, b, rightToLeft, out);
    }
    icu.bidi_close(bidi);
}

void ShapingFont::shapePiece(std::span<const std::uint32_t> line, std::uint32_t from, std::uint32_t to,
                             bool rightToLeft, std::vector<ShapedGlyph>& out) {
    if (from >= to) return;
    const TextLibraries& hb = textLibraries();
    hb.buffer_clear_contents(buffer_);
    // The whole line is the context, so that letters join across pieces.
    hb.buffer_add_utf32(buffer_, line.data(), static_cast<int>(line.size()), from, static_cast<int>(to - from));
    hb.buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb.buffer_set_cluster_level(buffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    // A character that needs no glyph (a variation selector, a joiner) and
    // that the font does not draw leaves no glyph behind.
    hb.buffer_set_flags(buffer_, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb.buffer_guess_segment_properties(buffer_);
    hb.shape(font_, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb.buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb.buffer_get_glyph_positions(buffer_, nullptr);
    // Where each cluster ends: at the next cluster value above it.
    std::vector<std::uint32_t> starts;
    starts.reserve(count);
    for (unsigned i = 0; i < count; ++i) starts.push_back(infos[i].cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (unsigned i = 0; i < count; ++i) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), infos[i].cluster);
        ShapedGlyph g;
        g.glyph = infos[i].codepoint;
        g.advance = positions[i].x_advance;
        g.xOffset = positions[i].x_offset;
        g.yOffset = positions[i].y_offset;
        g.first = infos[i].cluster;
        g.last = next == starts.end() ? to : *next;
        g.rightToLeft = rightToLeft;
        out.push_back(g);
    }
}

std::int64_t shapedWidth(std::span<const ShapedGlyph> glyphs) {
    std::int64_t width = 0;
    for (const ShapedGlyph& g : glyphs) width += g.advance;
    return width;
}
