#pragma once

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

// HarfBuzz and ICU, opened the first time a text needs them. Most
// documents (Windows-1252 text, the standard fonts) never do, and linking
// the two libraries would cost every run the time to load them and what
// they load (glib, ICU's data): about 5 ms, more than a small document takes
// to make. So they are opened with dlopen, and each function the text
// engine calls is found once, under ICU's versioned name where ICU has one.
struct TextLibraries {
    // HarfBuzz
    decltype(&hb_blob_create) blob_create;
    decltype(&hb_blob_destroy) blob_destroy;
    decltype(&hb_face_create) face_create;
    decltype(&hb_face_destroy) face_destroy;
    decltype(&hb_face_get_upem) face_get_upem;
    decltype(&hb_font_create) font_create;
    decltype(&hb_font_destroy) font_destroy;
    decltype(&hb_font_set_scale) font_set_scale;
    decltype(&hb_font_get_nominal_glyph) font_get_nominal_glyph;
    decltype(&hb_font_get_glyph_h_advance) font_get_glyph_h_advance;
    decltype(&hb_buffer_create) buffer_create;
    decltype(&hb_buffer_destroy) buffer_destroy;
    decltype(&hb_buffer_clear_contents) buffer_clear_contents;
    decltype(&hb_buffer_add_utf32) buffer_add_utf32;
    decltype(&hb_buffer_set_direction) buffer_set_direction;
    decltype(&hb_buffer_set_script) buffer_set_script;
    decltype(&hb_buffer_set_flags) buffer_set_flags;
    decltype(&hb_buffer_set_cluster_level) buffer_set_cluster_level;
    decltype(&hb_buffer_guess_segment_properties) buffer_guess_segment_properties;
    decltype(&hb_buffer_get_glyph_infos) buffer_get_glyph_infos;
    decltype(&hb_buffer_get_glyph_positions) buffer_get_glyph_positions;
    decltype(&hb_shape) shape;
    decltype(&hb_unicode_funcs_get_default) unicode_funcs_get_default;
    decltype(&hb_unicode_script) unicode_script;
    // ICU
    decltype(&ubidi_open) bidi_open;
    decltype(&ubidi_close) bidi_close;
    decltype(&ubidi_setPara) bidi_setPara;
    decltype(&ubidi_countRuns) bidi_countRuns;
    decltype(&ubidi_getVisualRun) bidi_getVisualRun;
    decltype(&ubrk_open) brk_open;
    decltype(&ubrk_close) brk_close;
    decltype(&ubrk_first) brk_first;
    decltype(&ubrk_next) brk_next;
    decltype(&unorm2_getNFCInstance) norm2_getNFCInstance;
    decltype(&unorm2_normalize) norm2_normalize;
    decltype(&unorm2_spanQuickCheckYes) norm2_spanQuickCheckYes;
    decltype(&unorm2_hasBoundaryBefore) norm2_hasBoundaryBefore;
    decltype(&u_hasBinaryProperty) hasBinaryProperty;
    decltype(&u_charType) charType;
};

// The libraries, opened and their functions found on the first call; a
// ResourceError when they cannot be (the package depends on both, so only
// a broken installation gets there).
const TextLibraries& textLibraries();
