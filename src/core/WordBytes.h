#pragma once

#include <cstdint>
#include <cstring>

// Texts read eight bytes at a time, with the letters of a word folded: the
// variable names' hash and comparison and the keyword comparison share
// these. The caller makes sure that eight bytes may be read (a String's
// storage and the scanner's padded window both allow it).
namespace wordbytes {

inline std::uint64_t load64(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Setting bit 5 of every byte maps A-Z onto a-z and leaves every other byte
// as it is or maps it onto another one; among the bytes of a word (letters,
// digits, '_') it only folds the letters.
inline constexpr std::uint64_t foldBits = 0x2020202020202020ull;

// The bytes of a loaded word that belong to a text of count (0 to 8) bytes.
inline constexpr std::uint64_t firstBytesMasks[9] = {
    0, 0xFFull, 0xFFFFull, 0xFFFFFFull, 0xFFFFFFFFull, 0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull, ~0ull};
inline std::uint64_t firstBytes(std::uint32_t count) { return firstBytesMasks[count]; }

}  // namespace wordbytes
