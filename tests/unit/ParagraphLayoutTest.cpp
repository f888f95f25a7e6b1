/*
 * Checks ParagraphLayout against a table of short paragraphs, each with its character widths, box,
 * alignment and expected lines. For each row the test first gets the places to break and the
 * cluster starts from the text, then builds the layout and asks it for lines. Texts, widths,
 * breaks and clusters are all indexed by code point, and so are the starts and ends of the lines.
 * What lies between the end of one line and the start of the next, such as a space or a line
 * break, is not drawn.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/ParagraphLayout.h"
#include "text/UnicodeText.h"

namespace {

using A = ParagraphAlignment;

// Every row is laid out with a font whose box reaches 750 above and 250
// below the baseline at size 10: the first baseline 7.5 below the box's
// top, 10 between baselines unless the row sets a leading, and the lowest
// baseline 2.5 above the box's bottom.
struct Row {
    const char* name;
    std::u32string text;
    std::vector<double> widths;  // one a character, or one for every character
    ParagraphBox box;            // left, top, right, bottom
    A alignment;
    // shown is the index just after the last character drawn: {0, 5} followed by {6, 8} leaves out
    // the space at 5.
    std::vector<ParagraphLine> lines;  // start, shown, x, baseline, spacing
    // At 0 the baselines lie as far apart as the font's box is high, here 10.
    double leading = 0;
};

const Row rows[] = {
    {"breaks after the space that follows what fits", U"ab cd ef", {10}, {0, 100, 50, 0}, A::Left,
     {{0, 5, 0, 92.5, 0}, {6, 8, 0, 82.5, 0}}},
    {"a word exactly as wide as the box fits", U"abcde fg", {10}, {0, 100, 50, 0}, A::Left,
     {{0, 5, 0, 92.5, 0}, {6, 8, 0, 82.5, 0}}},
    {"a line feed ends a line", U"abc\ndef", {10}, {0, 100, 50, 0}, A::Left, {{0, 3, 0, 92.5, 0}, {4, 7, 0, 82.5, 0}}},
    {"no line starts with an ideographic full stop", U"中文中文。中文", {10}, {0, 100, 40, 0}, A::Left,
     {{0, 3, 0, 92.5, 0}, {3, 7, 0, 82.5, 0}}},
    {"no line ends with an opening corner bracket", U"中文中「文", {10}, {0, 100, 40, 0}, A::Left,
     {{0, 3, 0, 92.5, 0}, {3, 5, 0, 82.5, 0}}},
    {"a word wider than the box is broken between clusters, not inside one", U"xe\u0301e\u0301e\u0301", {10, 10, 0, 10, 0, 10, 0},
     {0, 100, 25, 0}, A::Left, {{0, 3, 0, 92.5, 0}, {3, 7, 0, 82.5, 0}}},
    {"breaks at a space; a word wider than the box is broken inside",
     U"ab cd efghijk", {10}, {0, 100, 50, 0}, A::Left,
     {{0, 5, 0, 92.5, 0}, {6, 11, 0, 82.5, 0}, {11, 13, 0, 72.5, 0}}},
    {"breaks after a CJK character, one leading apart", U"xx中yyyy", {10}, {0, 100, 55, 0}, A::Left,
     {{0, 3, 0, 92.5, 0}, {3, 7, 0, 80.5, 0}}, 12},
    {"breaks after a fullwidth form", U"xxＡyyyy", {10}, {0, 100, 55, 0}, A::Left,
     {{0, 3, 0, 92.5, 0}, {3, 7, 0, 82.5, 0}}},
    {"a Latin letter is no place to break", U"xxéyyyy", {10}, {0, 100, 55, 0}, A::Left,
     {{0, 5, 0, 92.5, 0}, {5, 7, 0, 82.5, 0}}},
    {"CR LF, CR and LF each end a line once", U"ab\r\ncd\rwxyzwxyz\nef", {10}, {0, 100, 50, 0}, A::Left,
     {{0, 2, 0, 92.5, 0},
      {4, 6, 0, 82.5, 0},
      {7, 12, 0, 72.5, 0},
      {12, 15, 0, 62.5, 0},
      {16, 18, 0, 52.5, 0}}},
    {"spaces that end a line are not shown, nor begin the next", U"abc   defghijk", {10}, {0, 100, 50, 0},
     A::Right, {{0, 3, 20, 92.5, 0}, {6, 11, 0, 82.5, 0}, {11, 14, 20, 72.5, 0}}},
    {"centred lines", U"ab cd efghijk", {10}, {10, 100, 60, 0}, A::Centre,
     {{0, 5, 10, 92.5, 0}, {6, 11, 10, 82.5, 0}, {11, 13, 25, 72.5, 0}}},
    {"justified lines are spread at their spaces, or between clusters; the last is not", U"ab cd efghijk", {10},
     {0, 100, 55, 0}, A::Justify, {{0, 5, 0, 92.5, 5}, {6, 11, 0, 82.5, 1.25}, {11, 13, 0, 72.5, 0}}},
    {"a line ended by a line break is not spread", U"abcdefg\nab", {10}, {0, 100, 55, 0}, A::Justify,
     {{0, 5, 0, 92.5, 1.25}, {5, 7, 0, 82.5, 0}, {8, 10, 0, 72.5, 0}}},
    {"a line of one character is not spread", U"ab", {30}, {0, 100, 40, 0}, A::Justify,
     {{0, 1, 0, 92.5, 0}, {1, 2, 0, 82.5, 0}}},
    {"stops when the next baseline is below the box", U"ab cd efghijk", {10}, {0, 25, 50, 0}, A::Left,
     {{0, 5, 0, 17.5, 0}, {6, 11, 0, 7.5, 0}}},
    {"stops at a character wider than the box", U"abc", {10, 60, 10}, {0, 100, 50, 0}, A::Left,
     {{0, 1, 0, 92.5, 0}}},
};

TEST(ParagraphLayout, LinesOfEachCase) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One element for each code point, so that the indices agree with the widths.
        const std::vector<std::uint32_t> codePoints(row.text.begin(), row.text.end());
        std::vector<double> widths = row.widths;
        // A single width stands for all characters; otherwise the row gives one for each, with 0
        // for combining marks.
        if (widths.size() == 1) widths.assign(codePoints.size(), widths[0]);
        ASSERT_EQ(widths.size(), codePoints.size());
        std::vector<std::uint8_t> breaks;
        lineBreakOpportunities(codePoints, breaks);
        std::vector<TextCharacter> characters;
        // The other two fields are the same throughout, so the clusters here follow from the code
        // points alone.
        for (const std::uint32_t c : codePoints) characters.push_back(TextCharacter{c, 0, false});
        std::vector<std::uint8_t> clusters;
        clusterStarts(characters, clusters);
        const ParagraphLayout layout(codePoints, widths, breaks, clusters, row.box);
        // The font's reach is in thousandths of the size: 750 at size 10 is 7.5 above the
        // baseline, and -250 is 2.5 below it.
        const std::vector<ParagraphLine> lines = layout.lines({750, -250, 10, row.leading}, row.alignment);
        // Stops the test here on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(lines.size(), row.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].start, row.lines[i].start);
            EXPECT_EQ(lines[i].shown, row.lines[i].shown);
            EXPECT_DOUBLE_EQ(lines[i].x, row.lines[i].x);
            EXPECT_DOUBLE_EQ(lines[i].baseline, row.lines[i].baseline);
            EXPECT_DOUBLE_EQ(lines[i].spacing, row.lines[i].spacing);
        }
    }
}

}  // namespace
