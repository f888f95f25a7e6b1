#include <gtest/gtest.h>
#include <hpdf.h>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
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
        unsigned char w1252, w1250, w1254, w1257, iso16;
    } rows[] = {
        {'A', 'A', 'A', 'A', 'A', 'A'},
        {0xE9, 0xE9, 0xE9, 0xE9, 0xE9, 0xE9},  // é
        {0x142, 0, 0xB3, 0, 0xF9, 0xB3},       // ł
        {0x11F, 0, 0, 0xF0, 0, 0},             // ğ
        {0x131, 0, 0, 0xFD, 0, 0},             // ı
        {0x117, 0, 0, 0, 0xEB, 0},             // ė
        {0x20AC, 0x80, 0x80, 0x80, 0x80, 0xA4},  // €
        {0x3B1, 0, 0, 0, 0, 0},                // α
        {0x81, 0, 0, 0, 0, 0},                 // a C1 control written in UTF-8
        // Romanian: the comma-below letters only in ISO8859-16, the
        // cedilla ones (a different character) only in CP1250 and CP1254.
        {0x218, 0, 0, 0, 0, 0xAA},             // Ș
        {0x219, 0, 0, 0, 0, 0xBA},             // ș
        {0x21A, 0, 0, 0, 0, 0xDE},             // Ț
        {0x21B, 0, 0, 0, 0, 0xFE},             // ț
        {0x15E, 0, 0xAA, 0xDE, 0, 0},          // Ş
        {0x163, 0, 0xFE, 0, 0, 0},             // ţ
        {0x102, 0, 0xC3, 0, 0, 0xC3},          // Ă
        {0x103, 0, 0xE3, 0, 0, 0xE3},          // ă
        {0xCE, 0xCE, 0xCE, 0xCE, 0, 0xCE},     // Î
        {0xE2, 0xE2, 0xE2, 0xE2, 0, 0xE2},     // â
        {0x201E, 0x84, 0x84, 0x84, 0x84, 0xA5},  // „
        {0x201D, 0x94, 0x94, 0x94, 0x94, 0xB5},  // ”
        {0x151, 0, 0xF5, 0, 0, 0xF5},          // ő
        {0x178, 0x9F, 0, 0x9F, 0, 0xBE},       // Ÿ
        {0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0},     // ¤
    };
    for (const auto& row : rows) {
        EXPECT_EQ(byte(E::Windows1252, row.codePoint), row.w1252) << row.codePoint;
        EXPECT_EQ(byte(E::Windows1250, row.codePoint), row.w1250) << row.codePoint;
        EXPECT_EQ(byte(E::Windows1254, row.codePoint), row.w1254) << row.codePoint;
        EXPECT_EQ(byte(E::Windows1257, row.codePoint), row.w1257) << row.codePoint;
        EXPECT_EQ(byte(E::Iso8859_16, row.codePoint), row.iso16) << row.codePoint;
    }
    // A byte that is no character is itself in every encoding.
    EXPECT_EQ(encodedByte(E::Windows1250, TextCharacter{0x81, 1, true}), 0x81);
    EXPECT_EQ(encodedByte(E::Iso8859_16, TextCharacter{0x81, 1, true}), 0x81);
    EXPECT_STREQ(libraryEncodingName(E::Windows1257), "CP1257");
    EXPECT_STREQ(libraryEncodingName(E::Iso8859_16), "ISO8859-16");
}

// The tables and libharu's encoders of the same names agree both ways:
// every byte a table gives is that character in libharu's encoder, and
// every character libharu's encoder has is in the table at its byte.
TEST(TextEncoding, TablesAgreeWithTheLibrarysEncoders) {
    HPDF_Doc document = HPDF_New(nullptr, nullptr);
    ASSERT_NE(document, nullptr);
    for (const SingleByteEncoding encoding : singleByteEncodings) {
        const char* name = libraryEncodingName(encoding);
        HPDF_Encoder encoder = HPDF_GetEncoder(document, name);
        ASSERT_NE(encoder, nullptr) << name;
        for (std::uint32_t codePoint = 0x80; codePoint <= 0xFFFF; ++codePoint) {
            const unsigned char code = encodedByte(encoding, TextCharacter{codePoint, 0, false});
            if (code != 0) {
                EXPECT_EQ(HPDF_Encoder_GetUnicode(encoder, code), codePoint) << name;
            }
        }
        for (std::uint32_t code = 0x80; code <= 0xFF; ++code) {
            const std::uint32_t inLibrary = HPDF_Encoder_GetUnicode(encoder, static_cast<HPDF_UINT16>(code));
            if (inLibrary != 0) {
                EXPECT_EQ(encodedByte(encoding, TextCharacter{inLibrary, 0, false}), code) << name;
            }
        }
    }
    HPDF_Free(document);
}

// ISO8859-16 is tried after the others, and what it adds to them is only
// Romanian's comma-below letters: a text the others hold keeps its bytes.
TEST(TextEncoding, Iso8859_16AddsTheCommaBelowLettersOnly) {
    EXPECT_EQ(singleByteEncodings[std::size(singleByteEncodings) - 1], SingleByteEncoding::Iso8859_16);
    std::vector<std::uint32_t> added;
    for (std::uint32_t codePoint = 0x80; codePoint <= 0xFFFF; ++codePoint) {
        const TextCharacter character{codePoint, 0, false};
        if (encodedByte(SingleByteEncoding::Iso8859_16, character) == 0) continue;
        bool elsewhere = false;
        for (const SingleByteEncoding encoding : singleByteEncodings)
            elsewhere = elsewhere || (encoding != SingleByteEncoding::Iso8859_16 && encodedByte(encoding, character) != 0);
        if (!elsewhere) added.push_back(codePoint);
    }
    EXPECT_EQ(added, (std::vector<std::uint32_t>{0x218, 0x219, 0x21A, 0x21B}));
}

// The font dictionaries of a document whose fonts use ISO8859-16, as written.
std::string fontsInIso8859_16(bool prepared) {
    HPDF_Doc document = HPDF_New(nullptr, nullptr);
    if (!document) return "";
    if (prepared) {
        EXPECT_EQ(prepareLibraryEncoder(document, SingleByteEncoding::Iso8859_16), HPDF_OK);
        EXPECT_EQ(prepareLibraryEncoder(document, SingleByteEncoding::Iso8859_16), HPDF_OK);  // once is enough
    }
    for (const char* face : {"Helvetica", "Times-Roman", "Courier"}) HPDF_GetFont(document, face, "ISO8859-16");
    HPDF_SetCompressionMode(document, HPDF_COMP_NONE);
    std::string written;
    if (HPDF_SaveToStream(document) == HPDF_OK) {
        written.resize(HPDF_GetStreamSize(document));
        auto size = static_cast<HPDF_UINT32>(written.size());
        HPDF_ReadFromStream(document, reinterpret_cast<HPDF_BYTE*>(written.data()), &size);
        written.resize(size);
    }
    HPDF_Free(document);
    return written;
}

// Takes the numbers of every /Widths array out of the text.
std::vector<std::vector<int>> takeWidths(std::string& text) {
    std::vector<std::vector<int>> all;
    for (std::size_t at = 0; (at = text.find("/Widths [", at)) != std::string::npos;) {
        const std::size_t end = text.find(']', at);
        std::istringstream numbers(text.substr(at + 9, end - at - 9));
        all.emplace_back(std::istream_iterator<int>(numbers), std::istream_iterator<int>());
        text.erase(at, end - at);
    }
    return all;
}

// libharu names Ț ț after Ţ ţ (U+0162, U+0163) and has no width for them
// in the standard fonts; a prepared ISO8859-16 encoder names them for what
// they are and measures them as the fonts draw them, as wide as T and t.
// Nothing else that is written changes.
TEST(TextEncoding, PreparedIso8859_16PrintsTCommaBelow) {
    std::string unprepared = fontsInIso8859_16(false);
    std::string prepared = fontsInIso8859_16(true);
    for (const auto& [from, to] : {std::pair{"222 /Tcommaaccent ", "222 /uni021A "},
                                   std::pair{"254 /tcommaaccent ", "254 /uni021B "}}) {
        std::size_t found = 0;
        for (std::size_t at = 0; (at = unprepared.find(from, at)) != std::string::npos; ++found)
            unprepared.replace(at, std::strlen(from), to);
        EXPECT_EQ(found, 3u) << from;  // once a font
    }
    const std::vector<std::vector<int>> unpreparedWidths = takeWidths(unprepared);
    const std::vector<std::vector<int>> preparedWidths = takeWidths(prepared);
    // Up to the cross-reference table, whose offsets the widths move.
    EXPECT_EQ(prepared.substr(0, prepared.find("\nxref\n")), unprepared.substr(0, unprepared.find("\nxref\n")));
    // From code 32: the same but for Ț and ț, which unprepared have the
    // width the fonts give a glyph they lack (Helvetica Ț 278, not 611;
    // Times ț 250, not 278).
    ASSERT_EQ(preparedWidths.size(), 3u);
    ASSERT_EQ(unpreparedWidths.size(), 3u);
    EXPECT_NE(unpreparedWidths[0][0xDE - 32], unpreparedWidths[0]['T' - 32]);
    EXPECT_NE(unpreparedWidths[1][0xFE - 32], unpreparedWidths[1]['t' - 32]);
    for (std::size_t font = 0; font < 3; ++font) {
        ASSERT_EQ(preparedWidths[font].size(), 224u);
        ASSERT_EQ(unpreparedWidths[font].size(), 224u);
        for (std::size_t i = 0; i < 224; ++i) {
            const int expected = i + 32 == 0xDE   ? unpreparedWidths[font]['T' - 32]
                                 : i + 32 == 0xFE ? unpreparedWidths[font]['t' - 32]
                                                  : unpreparedWidths[font][i];
            EXPECT_EQ(preparedWidths[font][i], expected) << font << " " << i + 32;
        }
    }

    // What the text is measured by, in every standard Latin face.
    HPDF_Doc document = HPDF_New(nullptr, nullptr);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(prepareLibraryEncoder(document, SingleByteEncoding::Iso8859_16), HPDF_OK);
    const auto width = [](HPDF_Font font, const char* text) {
        return HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(text), 1).width;
    };
    for (const char* face : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                             "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Courier",
                             "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}) {
        HPDF_Font font = HPDF_GetFont(document, face, "ISO8859-16");
        ASSERT_NE(font, nullptr) << face;
        EXPECT_EQ(width(font, "\xDE"), width(font, "T")) << face;
        EXPECT_EQ(width(font, "\xFE"), width(font, "t")) << face;
        EXPECT_EQ(width(font, "\xAA"), width(font, "S")) << face;  // Ș, as libharu has it
    }
    // The other encoders are left as libharu has them.
    EXPECT_EQ(prepareLibraryEncoder(document, SingleByteEncoding::Windows1250), HPDF_OK);
    EXPECT_EQ(HPDF_Encoder_GetUnicode(HPDF_GetEncoder(document, "CP1250"), 0xDE), 0x0162u);
    HPDF_Free(document);
}

}  // namespace
