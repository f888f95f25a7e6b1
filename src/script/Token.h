#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/String.h"

// Token kind codes. Keyword kinds take the keyword as their name.
enum class TokenKind : int {
    None = 0,
    EndOfInput = -1,
    StringLiteral = 1,
    IntegerLiteral = 2,
    RealLiteral = 3,
    ColorLiteral = 4,
    Identifier = 5,
    Comma = 6,
    Semicolon = 7,
    OpenParen = 8,
    CloseParen = 9,
    Plus = 10,
    Minus = 11,
    Star = 12,
    Slash = 13,
    Equals = 14,
    True = 100,
    False = 101,
    LoadFont = 102,
    SetFont = 103,
    Text = 104,
    SetLineStyle = 105,
    Line = 106,
    Rectangle = 107,
    Circle = 108,
    NewPage = 109,
    PageWidthConstant = 110,
    PageHeightConstant = 111,
    PageCentreConstant = 112,
    Var = 113,
    Picture = 114,
    SetColor = 115,
    SetFillColor = 116,
    SetStrokeColor = 117,
    TextWidth = 118,
    Paragraph = 119,
    PageWidth = 120,
    PageHeight = 121,
    Trim = 122,
    TextClip = 123,
    Include = 124,
    // Functions added to the language: the scanner gives their words as
    // identifiers, and a call is one only where the script has declared no
    // variable of that name (see addedWordKind).
    Fixed = 200,
    Amount = 201,
    Round = 202,
    Each = 203,
    IfBelow = 204,
};

inline constexpr int firstKeywordKind = 100;
inline constexpr int lastKeywordKind = 124;

// The keyword spellings, in code order: entry i is the keyword of kind 100 + i.
inline constexpr std::array<std::string_view, lastKeywordKind - firstKeywordKind + 1> keywordSpellings = {
    "TRUE",      "FALSE",        "LOADFONT",       "SETFONT",   "TEXT",      "SETLINESTYLE", "LINE",
    "RECTANGLE", "CIRCLE",       "NEWPAGE",        "PAGE_WIDTH", "PAGE_HEIGHT", "PAGE_CENTRE", "VAR",
    "PICTURE",   "SETCOLOR",     "SETFILLCOLOR",   "SETSTROKECOLOR", "TEXTWIDTH", "PARAGRAPH", "PAGEWIDTH",
    "PAGEHEIGHT", "TRIM",        "TEXTCLIP",       "INCLUDE",
};

inline constexpr int firstAddedKind = 200;
inline constexpr int lastAddedKind = 204;
inline constexpr std::array<std::string_view, lastAddedKind - firstAddedKind + 1> addedWordSpellings = {
    "FIXED", "AMOUNT", "ROUND", "EACH", "IFBELOW"};

// The added function a word names in any letter case, or Identifier.
TokenKind addedWordKind(const String& word);

// The keyword kind of a word (letters, digits, '_') in any letter case, or
// Identifier. At least eight bytes may be read from the word's start (a
// String's storage and the scanner's window both allow it).
TokenKind keywordKind(const char* word, std::uint32_t length);
inline TokenKind keywordKind(const String& word) { return keywordKind(word.c_str(), word.length()); }

// A scanned token: its kind and its characters.
struct Token {
    TokenKind kind = TokenKind::None;
    String text;
    // Where the token starts in its file: the offset of its first byte and
    // its line (for diagnostics).
    std::uint32_t start = 0;
    int line = 1;
    // A string literal, or a comment before the end of the input, that the
    // end of the file closed instead of its own closing byte.
    bool unclosed = false;
};
