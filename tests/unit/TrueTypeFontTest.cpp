#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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
