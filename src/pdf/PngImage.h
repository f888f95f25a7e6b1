#pragma once

#include <hpdf.h>

// Decodes a PNG file with libpng under its own error recovery and hands the
// pixels to libharu (colour image plus a soft mask for alpha). A file that
// cannot be decoded gives null: libharu's own PNG loader aborts the whole
// process on a corrupt file, so it is never used.
HPDF_Image loadPngImage(HPDF_Doc document, const char* path);
