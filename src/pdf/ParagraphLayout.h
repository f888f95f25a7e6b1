#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// How PARAGRAPH lays out its lines inside the rectangle (in the order of
// libharu's codes, see LibraryCalls.h).
enum class ParagraphAlignment { Left, Right, Centre, Justify };

// The rectangle a paragraph is laid out in, in points.
struct ParagraphBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// What the layout needs of the font: its bounding box's top and bottom in
// thousandths of the size (single precision, as the font gives them), the
// size, and the distance between baselines (0: the bounding box's height).
struct ParagraphFont {
    float boxTop = 0;
    float boxBottom = 0;
    double size = 0;
    double leading = 0;
};

// One line of a paragraph: the characters [start, shown) are printed (the
// spaces that end the line are not), their first at x on the baseline, with
// spacing added after every space of the line when atSpaces, else after
// every cluster but the last.
struct ParagraphLine {
    std::size_t start = 0;
    std::size_t shown = 0;
    double x = 0;
    double baseline = 0;
    double spacing = 0;
    bool atSpaces = false;
};

// The layout of every paragraph that libharu's own layout does not print
// (text through a TrueType font's glyph form). It places lines as libharu
// does (the first baseline the font's box top below the rectangle's top,
// one leading between baselines, the same alignments), breaks them where
// the Unicode line breaking rules allow (given, from UnicodeText.h), and
// breaks a word that fits no line at all between grapheme clusters.
// Justified lines are spread at their spaces, or between clusters where a
// line has none (Chinese, Japanese, Thai). Characters and widths in, lines
// out: it knows nothing of fonts or of the PDF.
class ParagraphLayout {
public:
    // A layout of characters (code points) of the given widths in a box;
    // breaks tells for each character whether a line may break before it,
    // clusters whether a grapheme cluster starts there. Every list must
    // stay alive and be of the same length.
    ParagraphLayout(std::span<const std::uint32_t> codePoints, std::span<const double> widths,
                    std::span<const std::uint8_t> breaks, std::span<const std::uint8_t> clusters,
                    const ParagraphBox& box)
        : codePoints_(codePoints), widths_(widths), breaks_(breaks), clusters_(clusters), box_(box) {}

    // The lines in order, until the text ends, a cluster is wider than
    // the box, or the next baseline would fall below the box.
    std::vector<ParagraphLine> lines(const ParagraphFont& font, ParagraphAlignment alignment) const;

private:
    // Where the line that starts at start ends: after the last place it may
    // break that fits, at a line break, or inside a word that fits no line.
    std::size_t lineEnd(std::size_t start) const;

    std::span<const std::uint32_t> codePoints_;
    std::span<const double> widths_;
    std::span<const std::uint8_t> breaks_;
    std::span<const std::uint8_t> clusters_;
    ParagraphBox box_;
};
