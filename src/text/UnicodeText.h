#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pdf/TextEncoding.h"

// The Unicode rules a text is read by before a font sees it, each from ICU:
// normalisation, grapheme clusters, line break opportunities and the kinds
// of character that print nothing of their own. Texts whose characters all
// lie below U+0300 (every Windows-1252 and Central European text) are
// already normalised and are their own clusters, one character each but
// CR LF; those never load ICU (see TextLibraries.h).

// ICU and PDF text strings read UTF-16: appends a code point's units (a
// surrogate or one beyond U+10FFFF as U+FFFD).
void appendUtf16(std::u16string& out, std::uint32_t codePoint);
// The UTF-16 units of code points and, for each unit, the index of the
// code point it belongs to.
void toUtf16(std::span<const std::uint32_t> codePoints, std::u16string& units, std::vector<std::uint32_t>& owner);

// Whether some character is at or above U+0300, so that the rules need ICU.
bool needsUnicodeRules(std::span<const TextCharacter> text);

// Puts the text in NFC. A character made of several (e + U+0301 to é)
// ends where the last of them ended in the script's text; raw bytes stay.
void normalizeText(std::vector<TextCharacter>& text);

// For each character, whether a grapheme cluster starts there (the first
// always does).
void clusterStarts(std::span<const TextCharacter> text, std::vector<std::uint8_t>& starts);

// For each character, whether a line may break before it (UAX #14, Thai
// and Lao by dictionary); the first never may. Code points of a paragraph.
void lineBreakOpportunities(std::span<const std::uint32_t> codePoints, std::vector<std::uint8_t>& breaks);

// Characters that never need a glyph of their own: default ignorables such
// as variation selectors and joiners.
bool isIgnorable(std::uint32_t codePoint);
// Control characters (category Cc).
bool isControl(std::uint32_t codePoint);
