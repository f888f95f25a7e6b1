#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/TrueTypeFont.h"

namespace {

std::string fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(TrueTypeFont, RefusesFilesLibharuCannotReadSafely) {
    EXPECT_EQ(TrueTypeFont::read(""), nullptr);
    EXPECT_EQ(TrueTypeFont::read("not a font at all, only some text"), nullptr);
    std::string cut = fileBytes(dejaVu);
    cut.resize(cut.size() / 2);
    EXPECT_EQ(TrueTypeFont::read(cut), nullptr);
    EXPECT_NE(TrueTypeFont::read(fileBytes(dejaVu)), nullptr);
}

// Which characters DejaVu Sans has, and what it takes to embed them whole:
// ё is made of е, which is made of e (two levels), so e must be measured
// too; ế and ợ nest their marks the same way.
TEST(TrueTypeFont, CoverageOfComposedLetters) {
    auto font = TrueTypeFont::read(fileBytes(dejaVu));
    ASSERT_NE(font, nullptr);
    const struct {
        std::uint32_t codePoint;
        bool whole;
        std::vector<std::uint32_t> marks;
    } rows[] = {
        {'A', true, {}},
        {0xE9, true, {}},                   // é: e and the accent, one level
        {0x451, true, {'e'}},               // ё
        {0x1EBF, true, {0xC2, 0xC1}},       // ế
        {0x1EE3, true, {0x31B, 'o'}},       // ợ
        {0x65E5, false, {}},                // 日: not in the font
        {0x1F600, false, {}},               // beyond the 16-bit map
    };
    for (const auto& row : rows) {
        const TrueTypeFont::Coverage& coverage = font->coverage(row.codePoint);
        EXPECT_EQ(coverage.whole, row.whole) << row.codePoint;
        EXPECT_EQ(coverage.marks, row.marks) << row.codePoint;
    }
    EXPECT_NE(font->glyphOf('A'), 0u);
    EXPECT_EQ(font->glyphOf(0x65E5), 0u);
}

}  // namespace

namespace {

// A collection of the given fonts: the header, then each font with its
// tables' offsets moved by where it starts.
std::string collectionOf(const std::vector<std::string>& fonts) {
    const auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    const auto get32 = [](const std::string& s, std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
        return v;
    };
    std::string out = "ttcf";
    out += std::string("\0\1\0\0", 4);
    out += std::string(4 + 4 * fonts.size(), '\0');
    put32(out, 8, static_cast<std::uint32_t>(fonts.size()));
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const auto start = static_cast<std::uint32_t>(out.size());
        put32(out, 12 + 4 * f, start);
        std::string font = fonts[f];
        const std::size_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
        for (std::size_t i = 0; i < tables; ++i) put32(font, 12 + 16 * i + 8, get32(font, 12 + 16 * i + 8) + start);
        out += font;
        out.append((4 - out.size() % 4) % 4, '\0');
    }
    return out;
}

// A collection's faces are read by index; every font that cannot be read
// says why.
TEST(TrueTypeFont, FacesOfCollectionsAndReasons) {
    const std::string sans = fileBytes(dejaVu);
    const std::string bold = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    const std::string two = collectionOf({sans, bold});
    std::string cut = sans;
    cut.resize(cut.size() / 2);
    const struct {
        const char* what;
        std::string bytes;
        std::uint32_t face;
        const char* why;  // null: it reads
    } rows[] = {
        {"face 0 of a collection", two, 0, nullptr},
        {"face 1 of a collection", two, 1, nullptr},
        {"face 2 of a collection of 2", two, 2, "no face 2 of 2 (faces count from 0)"},
        {"face 1 of a single font", sans, 1, "no face 1 of 1 (faces count from 0)"},
        {"CFF outlines", std::string("OTTO\0\x0A\0\x80\0\x03\0\x20", 12) + std::string(200, '\0'), 0,
         "OpenType fonts with CFF outlines are not supported"},
        {"a collection of CFF faces", collectionOf({std::string("OTTO\0\0\0\0\0\0\0\0", 12)}), 0,
         "OpenType fonts with CFF outlines are not supported"},
        {"text", "not a font at all, only some text", 0, "it is no TrueType font"},
        {"half a font", cut, 0, "its tables are damaged or incomplete"},
        {"a collection cut in its header", two.substr(0, 10), 0, "no face 0 of 0 (faces count from 0)"},
    };
    for (const auto& row : rows) {
        std::string why;
        const auto font = TrueTypeFont::read(row.bytes, row.face, &why);
        EXPECT_EQ(font == nullptr, row.why != nullptr) << row.what;
        if (row.why) {
            EXPECT_EQ(why, row.why) << row.what;
        }
    }
    // The faces are the fonts they were made of.
    const auto second = TrueTypeFont::read(two, 1);
    const auto alone = TrueTypeFont::read(bold);
    ASSERT_TRUE(second && alone);
    for (std::uint32_t c : {0x41u, 0x3A9u, 0x451u}) EXPECT_EQ(second->glyphOf(c), alone->glyphOf(c)) << c;
}

}  // namespace
