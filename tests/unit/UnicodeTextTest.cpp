/*
 * Checks the Unicode steps applied to decoded text: normalization, grapheme clusters, and the
 * classes of characters that need no glyph. Script bytes first go through decodeText, whose
 * characters carry a code point and the byte offset where they end. normalizeText then rewrites
 * that vector in place, while clusterStarts fills a separate vector of flags.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/TextEncoding.h"
#include "text/UnicodeText.h"

namespace {

std::vector<TextCharacter> decoded(const std::string& text) {
    std::vector<TextCharacter> characters;
    decodeText(text, characters);
    return characters;
}

// NFC, and where each character ends in the script's bytes: a character
// composed of several ends where the last of them ended, so that a text is
// never cut inside what was composed.
TEST(UnicodeText, NormalizesAndKeepsWhereCharactersEnd) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::uint32_t> codePoints;
        std::vector<std::uint32_t> ends;
    };
    // In the canonical order row the dot below composes with the a, and the dot above is left
    // over. Both results end at 5, the end of the whole sequence, although the dot below itself
    // ends at byte 3, so no cut falls between the letter and its remaining mark.
    const Row rows[] = {
        {"already composed", "caf\xC3\xA9", {'c', 'a', 'f', 0xE9}, {1, 2, 3, 5}},
        {"e and a combining acute", "cafe\xCC\x81!", {'c', 'a', 'f', 0xE9, '!'}, {1, 2, 3, 6, 7}},
        {"marks in canonical order", "a\xCC\xA3\xCC\x87", {0x1EA1, 0x307}, {5, 5}},
        {"Hangul jamo compose to a syllable", "\xE1\x84\x80\xE1\x85\xA1", {0xAC00}, {6}},
        {"a byte that is no character stays and stops composition", "e\x81\xCC\x81",
         {'e', 0x81, 0x301}, {1, 2, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TextCharacter> characters = decoded(row.text);
        normalizeText(characters);
        // Stops the test on a wrong count, because the loop below indexes the expected rows by the
        // actual size.
        ASSERT_EQ(characters.size(), row.codePoints.size());
        for (std::size_t i = 0; i < characters.size(); ++i) {
            EXPECT_EQ(characters[i].codePoint, row.codePoints[i]) << i;
            EXPECT_EQ(characters[i].end, row.ends[i]) << i;
        }
    }
}

TEST(UnicodeText, GraphemeClusters) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::uint8_t> starts;
    };
    // There is one flag per decoded character, not per byte: 1 where a cluster begins, 0 where it
    // continues. The Devanagari row is nine bytes but three characters, so it has three flags.
    const Row rows[] = {
        {"CR LF is one cluster, below U+0300 without ICU", "a\r\nb", {1, 1, 0, 1}},
        {"a heart with its variation selector", "\xE2\x9D\xA4\xEF\xB8\x8F!", {1, 0, 1}},
        {"a Devanagari conjunct", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", {1, 0, 0}},
        {"a family joined by joiners", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", {1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> starts;
        clusterStarts(decoded(row.text), starts);
        EXPECT_EQ(starts, row.starts);
    }
}

// Variation selectors and the zero-width joiners are ignorable, but the heart and the Devanagari
// letter they may accompany are not. For controls, U+0020 and U+00A0 are the first characters past
// the two control ranges, and the line separator U+2028 is not counted as one.
TEST(UnicodeText, CharactersThatNeedNoGlyph) {
    for (const std::uint32_t c : {0xFE0Fu, 0x200Du, 0x200Cu, 0xE0101u}) EXPECT_TRUE(isIgnorable(c)) << c;
    for (const std::uint32_t c : {0x41u, 0xE9u, 0x2764u, 0x0915u}) EXPECT_FALSE(isIgnorable(c)) << c;
    for (const std::uint32_t c : {0x0u, 0x9u, 0xDu, 0x7Fu, 0x85u}) EXPECT_TRUE(isControl(c)) << c;
    for (const std::uint32_t c : {0x20u, 0xA0u, 0x2028u}) EXPECT_FALSE(isControl(c)) << c;
}

}  // namespace
