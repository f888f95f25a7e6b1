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
// spacing added after every character but the last.
struct ParagraphLine {
    std::size_t start = 0;
    std::size_t shown = 0;
    double x = 0;
    double baseline = 0;
    double spacing = 0;
};

// The layout of a paragraph that libharu's own layout cannot print: a run of
// characters without spaces wider than the rectangle (Chinese or Japanese
// text, a very long word) would print nothing there. It lays lines out as
// libharu does (the first baseline the font's box top below the rectangle's
// top, one leading between baselines, the same alignments, justified lines
// spread by character spacing), breaking at spaces where it can, between
// the characters of scripts written without spaces, and inside a word that
// does not fit a line at all. Characters and widths in, lines out: it knows
// nothing of fonts or of the PDF.
class ParagraphLayout {
public:
    // A layout of characters (code points) of the given widths in a box;
    // both lists must stay alive and be of the same length.
    ParagraphLayout(std::span<const std::uint32_t> codePoints, std::span<const double> widths, const ParagraphBox& box)
        : codePoints_(codePoints), widths_(widths), box_(box) {}

    // Whether the paragraph needs this layout: some run of characters
    // between spaces and line breaks is wider than the box. When none is,
    // libharu's own layout prints it.
    bool needed() const;

    // The lines in order, until the text ends, a character is wider than
    // the box, or the next baseline would fall below the box.
    std::vector<ParagraphLine> lines(const ParagraphFont& font, ParagraphAlignment alignment) const;

private:
    // Where the line that starts at start ends: its last character that fits
    // and may end a line, or a line break.
    std::size_t lineEnd(std::size_t start) const;

    std::span<const std::uint32_t> codePoints_;
    std::span<const double> widths_;
    ParagraphBox box_;
};
