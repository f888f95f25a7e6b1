#pragma once

#include <hpdf.h>

// Loads a JPEG file into the document once libjpeg has decoded all of it
// without an error or a warning about damaged data (harmless warnings, such
// as stray bytes before a marker, pass). libharu itself reads only the
// headers and copies the file, so a damaged file would otherwise become a
// broken image. Null when the file cannot be decoded.
HPDF_Image loadJpegImage(HPDF_Doc document, const char* path);
