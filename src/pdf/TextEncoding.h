#pragma once

#include <hpdf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Scripts are UTF-8 on this platform (Windows-1252 scripts keep working).
// Where a text is handed to a font or measured, each well-formed UTF-8
// sequence is one character and every other byte is one character with its
// Windows-1252 meaning. These helpers read texts that way and write
// characters in the encodings the fonts take.

// One character of a text.
struct TextCharacter {
    // Its code point; for a byte that is neither UTF-8 nor a character of
    // Windows-1252 (0x81, 0x8D, 0x8F, 0x90, 0x9D), the byte itself, with raw set.
    std::uint32_t codePoint = 0;
    // The offset just past it in the text.
    std::uint32_t end = 0;
    bool raw = false;
};

// Appends the characters of text to out, in order.
void decodeText(std::string_view text, std::vector<TextCharacter>& out);

// The single-byte encodings the standard Latin fonts print with, in the
// order they are tried. ISO8859-16 comes last, for Romanian's comma-below
// letters: a text one of the others holds keeps the bytes it had.
enum class SingleByteEncoding { Windows1252, Windows1250, Windows1254, Windows1257, Iso8859_16 };
inline constexpr SingleByteEncoding singleByteEncodings[] = {
    SingleByteEncoding::Windows1252, SingleByteEncoding::Windows1250, SingleByteEncoding::Windows1254,
    SingleByteEncoding::Windows1257, SingleByteEncoding::Iso8859_16};

// The name libharu knows the encoding by.
const char* libraryEncodingName(SingleByteEncoding encoding);

// Makes the document's libharu encoder of the encoding print every
// character the encoding holds here, before the first font is made with
// it (see TextEncoding.cpp); a later call does nothing. An error is left
// in the document's error state.
HPDF_STATUS prepareLibraryEncoder(HPDF_Doc document, SingleByteEncoding encoding);

// The byte of a character in the encoding, or 0 when the encoding has no
// such character. A raw byte is itself in every encoding, ASCII likewise.
unsigned char encodedByte(SingleByteEncoding encoding, const TextCharacter& character);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void appendUtf8(std::uint32_t codePoint, std::string& out);

// The number of bytes of the character that starts at bytes[0]: the length
// of a well-formed UTF-8 sequence, otherwise 1.
std::uint32_t characterLength(const char* bytes, std::uint32_t available);

// Whether every byte of the text is ASCII.
bool isAscii(std::string_view text);
