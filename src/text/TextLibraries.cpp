/*
 * Fills one table of function pointers from HarfBuzz and ICU at run time and gives the same table
 * to each caller. The first call of textLibraries() runs open(), which loads each library and then
 * looks its functions up by name; the first failure leaves as a ResourceError, so no caller sees a
 * table partly filled. ICU's file and symbol names are put together by the preprocessor from the
 * headers' version, which keeps them in step with the declarations that give the pointers their
 * types.
 */
#include "text/TextLibraries.h"

#include <dlfcn.h>

#include <string>

#include "core/ResourceError.h"

// ICU gives each function a name with its major version (ubidi_open_72):
// the one this program was built with is the one it opens.
#define QUORLIN_TEXT_STRING2(name) #name
// The extra step lets the argument expand before # turns it into text; without it the result would
// be "U_ICU_VERSION_MAJOR_NUM" and not the number.
#define QUORLIN_TEXT_STRING(name) QUORLIN_TEXT_STRING2(name)
// (unicode/urename.h makes each name that macro, expanded here).
#define QUORLIN_ICU_NAME(name) QUORLIN_TEXT_STRING(name)
#define QUORLIN_ICU_LIBRARY "libicuuc.so." QUORLIN_TEXT_STRING(U_ICU_VERSION_MAJOR_NUM)

namespace {

void* openLibrary(const char* name) {
    // RTLD_NOW resolves the library's own undefined symbols here, so a missing one fails in this
    // call and not in the middle of a text.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw ResourceError(std::string("Unable to load the text engine: ") + dlerror());
    return library;
}

// Function is deduced from the slot. The cast accepts whatever was found, so each call must pair
// the name with the slot of the same function.
template <typename Function>
void find(void* library, const char* name, Function& slot) {
    void* found = dlsym(library, name);
    if (!found) throw ResourceError(std::string("Unable to load the text engine: no ") + name);
    slot = reinterpret_cast<Function>(found);
}

TextLibraries open() {
    // The braces set each pointer to null, and a field added to the struct stays null until it
    // gets a find line here.
    TextLibraries t{};
    void* hb = openLibrary("libharfbuzz.so.0");
    find(hb, "hb_blob_create", t.blob_create);
    find(hb, "hb_blob_destroy", t.blob_destroy);
    find(hb, "hb_face_create", t.face_create);
    find(hb, "hb_face_destroy", t.face_destroy);
    find(hb, "hb_face_get_upem", t.face_get_upem);
    find(hb, "hb_font_create", t.font_create);
    find(hb, "hb_font_destroy", t.font_destroy);
    find(hb, "hb_font_set_scale", t.font_set_scale);
    find(hb, "hb_font_get_nominal_glyph", t.font_get_nominal_glyph);
    find(hb, "hb_font_get_glyph_h_advance", t.font_get_glyph_h_advance);
    find(hb, "hb_buffer_create", t.buffer_create);
    find(hb, "hb_buffer_destroy", t.buffer_destroy);
    find(hb, "hb_buffer_clear_contents", t.buffer_clear_contents);
    find(hb, "hb_buffer_add_utf32", t.buffer_add_utf32);
    find(hb, "hb_buffer_set_direction", t.buffer_set_direction);
    find(hb, "hb_buffer_set_script", t.buffer_set_script);
    find(hb, "hb_buffer_set_flags", t.buffer_set_flags);
    find(hb, "hb_buffer_set_cluster_level", t.buffer_set_cluster_level);
    find(hb, "hb_buffer_guess_segment_properties", t.buffer_guess_segment_properties);
    find(hb, "hb_buffer_get_glyph_infos", t.buffer_get_glyph_infos);
    find(hb, "hb_buffer_get_glyph_positions", t.buffer_get_glyph_positions);
    find(hb, "hb_shape", t.shape);
    find(hb, "hb_unicode_funcs_get_default", t.unicode_funcs_get_default);
    find(hb, "hb_unicode_script", t.unicode_script);
    // Neither handle is kept or closed: the pointers are valid only while the libraries stay
    // loaded, which is until the process ends.
    void* icu = openLibrary(QUORLIN_ICU_LIBRARY);
    find(icu, QUORLIN_ICU_NAME(ubidi_open), t.bidi_open);
    find(icu, QUORLIN_ICU_NAME(ubidi_close), t.bidi_close);
    find(icu, QUORLIN_ICU_NAME(ubidi_setPara), t.bidi_setPara);
    find(icu, QUORLIN_ICU_NAME(ubidi_countRuns), t.bidi_countRuns);
    find(icu, QUORLIN_ICU_NAME(ubidi_getVisualRun), t.bidi_getVisualRun);
    find(icu, QUORLIN_ICU_NAME(ubrk_open), t.brk_open);
    find(icu, QUORLIN_ICU_NAME(ubrk_close), t.brk_close);
    find(icu, QUORLIN_ICU_NAME(ubrk_first), t.brk_first);
    find(icu, QUORLIN_ICU_NAME(ubrk_next), t.brk_next);
    find(icu, QUORLIN_ICU_NAME(unorm2_getNFCInstance), t.norm2_getNFCInstance);
    find(icu, QUORLIN_ICU_NAME(unorm2_normalize), t.norm2_normalize);
    find(icu, QUORLIN_ICU_NAME(unorm2_spanQuickCheckYes), t.norm2_spanQuickCheckYes);
    find(icu, QUORLIN_ICU_NAME(unorm2_hasBoundaryBefore), t.norm2_hasBoundaryBefore);
    find(icu, QUORLIN_ICU_NAME(u_hasBinaryProperty), t.hasBinaryProperty);
    find(icu, QUORLIN_ICU_NAME(u_charType), t.charType);
    return t;
}

}  // namespace

// The static is set up once even when threads arrive together. If open() throws, it stays unset
// and the next call tries again.
const TextLibraries& textLibraries() {
    static const TextLibraries libraries = open();
    return libraries;
}
