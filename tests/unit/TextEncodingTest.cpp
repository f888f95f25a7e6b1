#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/TextEncoding.h"

namespace {

// Overlong forms, surrogates, code points past U+10FFFF and cut sequences
// are no UTF-8: their first byte is a character by itself.
TEST(TextEncoding, CharacterLengthOfWellFormedSequencesOnly) {
    const struct {
        std::string bytes;
        std::uint32_t length;
    } rows[] = {
        {"a", 1},
        {"\xc3\xa9", 2},
        {"\xe2\x82\xac", 3},
        {"\xf0\x9f\x98\x80", 4},
        {"\x80", 1},              // a lone continuation byte
        {"\xc3", 1},              // a lone lead byte
        {"\xe2\x82", 1},          // a cut sequence
        {"\xc0\xaf", 1},          // an overlong form
        {"\xed\xa0\x80", 1},      // a surrogate
        {"\xf4\x90\x80\x80", 1},  // past U+10FFFF
        {"", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(characterLength(row.bytes.data(), static_cast<std::uint32_t>(row.bytes.size())), row.length)
            << row.bytes;
    // Only the bytes available count.
    EXPECT_EQ(characterLength("\xc3\xa9", 1), 1u);
}

// Each well-formed UTF-8 sequence is one character; every other byte is one
// with its Windows-1252 meaning, or raw when Windows-1252 has none.
TEST(TextEncoding, DecodesCharactersAndWhereTheyEnd) {
    const struct {
        std::string in;
        std::vector<std::uint32_t> codePoints;
        std::vector<std::uint32_t> ends;
        std::vector<bool> raw;
    } rows[] = {
        {"ab", {'a', 'b'}, {1, 2}, {false, false}},
        {"\xc5\x82\xe6\x97\xa5", {0x142, 0x65E5}, {2, 5}, {false, false}},
        {"\xf0\x9f\x98\x80!", {0x1F600, '!'}, {4, 5}, {false, false}},
        {"\xe9" "a\x80\x81", {0xE9, 'a', 0x20AC, 0x81}, {1, 2, 3, 4}, {false, false, false, true}},
        {"\xc3", {0xC3}, {1}, {false}},
        {"", {}, {}, {}},
    };
    for (const auto& row : rows) {
        std::vector<TextCharacter> characters;
        decodeText(row.in, characters);
        ASSERT_EQ(characters.size(), row.codePoints.size()) << row.in;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            EXPECT_EQ(characters[i].codePoint, row.codePoints[i]) << row.in << " " << i;
            EXPECT_EQ(characters[i].end, row.ends[i]) << row.in << " " << i;
            EXPECT_EQ(characters[i].raw, row.raw[i]) << row.in << " " << i;
        }
    }
}

TEST(TextEncoding, CharactersInTheSingleByteEncodings) {
    using E = SingleByteEncoding;
    const auto byte = [](E e, std::uint32_t cp) { return encodedByte(e, TextCharacter{cp, 0, false}); };
    const struct {
        std::uint32_t codePoint;
        unsigned char w1252, w1250, w1254, w1257;
    } rows[] = {
        {'A', 'A', 'A', 'A', 'A'},         {0xE9, 0xE9, 0xE9, 0xE9, 0xE9},  // é
        {0x142, 0, 0xB3, 0, 0xF9},         // ł
        {0x11F, 0, 0, 0xF0, 0},            // ğ
        {0x131, 0, 0, 0xFD, 0},            // ı
        {0x117, 0, 0, 0, 0xEB},            // ė
        {0x20AC, 0x80, 0x80, 0x80, 0x80},  // €
        {0x3B1, 0, 0, 0, 0},               // α
        {0x81, 0, 0, 0, 0},                // a C1 control written in UTF-8
    };
    for (const auto& row : rows) {
        EXPECT_EQ(byte(E::Windows1252, row.codePoint), row.w1252) << row.codePoint;
        EXPECT_EQ(byte(E::Windows1250, row.codePoint), row.w1250) << row.codePoint;
        EXPECT_EQ(byte(E::Windows1254, row.codePoint), row.w1254) << row.codePoint;
        EXPECT_EQ(byte(E::Windows1257, row.codePoint), row.w1257) << row.codePoint;
    }
    // A byte that is no character is itself in every encoding.
    EXPECT_EQ(encodedByte(E::Windows1250, TextCharacter{0x81, 1, true}), 0x81);
    EXPECT_STREQ(libraryEncodingName(E::Windows1257), "CP1257");
}

TEST(TextEncoding, WritesUtf8) {
    const struct {
        std::uint32_t codePoint;
        std::string bytes;
    } rows[] = {{'a', "a"}, {0xE9, "\xc3\xa9"}, {0x65E5, "\xe6\x97\xa5"}, {0x1F600, "\xf0\x9f\x98\x80"}};
    for (const auto& row : rows) {
        std::string out;
        appendUtf8(row.codePoint, out);
        EXPECT_EQ(out, row.bytes) << row.codePoint;
    }
}

}  // namespace
