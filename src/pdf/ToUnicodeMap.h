#pragma once

#include <hpdf.h>

// libharu 2.3.0 gives a TrueType font's UTF-8 form a ToUnicode stream that
// is no ToUnicode map: a copy of its encoding CMap (begincidrange, codes to
// CIDs), which poppler warns about in every such document. That form's codes
// are the characters' own code points (two bytes, Identity-H), so the map
// readers need is the identity: this puts a well-formed one, code point to
// the same UTF-16 character, in the font's ToUnicode stream. False when the
// font has no such stream (it is then left alone).
bool setIdentityToUnicode(HPDF_Font font);
