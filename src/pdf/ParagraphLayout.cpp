#include "pdf/ParagraphLayout.h"

namespace {

bool isLineBreak(std::uint32_t codePoint) { return codePoint == '\n' || codePoint == '\r'; }

}  // namespace

std::size_t ParagraphLayout::lineEnd(std::size_t start) const {
    const std::size_t count = codePoints_.size();
    const double boxWidth = box_.right - box_.left;
    // The clusters from start that fit; spaces after them hang past the
    // edge. Then back to the last place the line may break; a word that
    // fits no line is broken where it stops fitting.
    std::size_t end = start;
    double used = 0;
    while (end < count && !isLineBreak(codePoints_[end])) {
        std::size_t next = end + 1;
        double width = widths_[end];
        while (next < count && !clusters_[next]) width += widths_[next++];
        if (used + width > boxWidth) break;
        used += width;
        end = next;
    }
    std::size_t hang = end;
    while (hang < count && codePoints_[hang] == ' ') ++hang;
    if (hang == count || isLineBreak(codePoints_[hang]) || (hang > start && breaks_[hang])) return hang;
    for (std::size_t breakAt = end; breakAt > start; --breakAt)
        if (breaks_[breakAt]) return breakAt;
    return end;
}

std::vector<ParagraphLine> ParagraphLayout::lines(const ParagraphFont& font, ParagraphAlignment alignment) const {
    const std::size_t count = codePoints_.size();
    const double boxWidth = box_.right - box_.left;
    // The box's numbers are divided in single precision, as libharu's own
    // layout does, so that both place lines on the same points.
    const double leading = font.leading != 0 ? font.leading : (font.boxTop - font.boxBottom) / 1000 * font.size;
    double baseline = box_.top - font.boxTop / 1000 * font.size;
    const double lowest = box_.bottom - font.boxBottom / 1000 * font.size;
    std::vector<ParagraphLine> lines;
    for (std::size_t start = 0; start < count;) {
        const std::size_t end = lineEnd(start);
        const bool forced = end < count && isLineBreak(codePoints_[end]);
        if (end == start && !forced) break;  // not even one cluster fits
        std::size_t shown = end;
        while (shown > start && codePoints_[shown - 1] == ' ') --shown;
        double lineWidth = 0;
        std::size_t spaces = 0;
        std::size_t clusters = 0;
        for (std::size_t i = start; i < shown; ++i) {
            lineWidth += widths_[i];
            spaces += codePoints_[i] == ' ' ? 1 : 0;
            clusters += clusters_[i] || i == start ? 1 : 0;
        }
        std::size_t next = end;
        while (next < count && codePoints_[next] == ' ') ++next;
        if (forced) {
            ++next;
            if (codePoints_[end] == '\r' && next < count && codePoints_[next] == '\n') ++next;
        }
        // A paragraph's last line and a line ended by a line break are not spread.
        const bool last = next >= count || forced;
        ParagraphLine line{start, shown, box_.left, baseline, 0, false};
        switch (alignment) {
            case ParagraphAlignment::Left: break;
            case ParagraphAlignment::Right: line.x = box_.right - lineWidth; break;
            case ParagraphAlignment::Centre: line.x = box_.left + (boxWidth - lineWidth) / 2; break;
            case ParagraphAlignment::Justify:
                if (last) break;
                if (spaces > 0) {
                    line.atSpaces = true;
                    line.spacing = (boxWidth - lineWidth) / static_cast<double>(spaces);
                } else if (clusters > 1) {
                    line.spacing = (boxWidth - lineWidth) / static_cast<double>(clusters - 1);
                }
                break;
        }
        lines.push_back(line);
        start = next;
        baseline -= leading;
        if (start < count && baseline < lowest) break;
    }
    return lines;
}
