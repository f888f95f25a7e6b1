#pragma once

#include <hpdf.h>

#include <string>
#include <string_view>

// The fonts that stand in for the 14 standard ones where a document must
// embed every font (PDF/A): URW's base-35 Type 1 faces from Debian's
// fonts-urw-base35, drawn to the same metrics (Nimbus Sans for Helvetica,
// Nimbus Roman for Times, Nimbus Mono PS for Courier, Standard Symbols PS
// for Symbol, D050000L for ZapfDingbats).

// Whether a name is one of the 14 standard fonts' own names.
bool isStandardFont(std::string_view baseFont);

// Loads the free font for a standard one into the document and returns
// the name libharu gives it; "" when its files cannot be loaded. Its
// metrics are mended where libharu reads the URW files otherwise than the
// fonts draw (see StandardFontFiles.cpp).
std::string loadStandardFontFile(HPDF_Doc document, std::string_view baseFont);
