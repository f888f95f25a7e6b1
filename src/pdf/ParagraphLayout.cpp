#include "pdf/ParagraphLayout.h"

namespace {

bool isLineBreak(std::uint32_t codePoint) { return codePoint == '\n' || codePoint == '\r'; }

// Scripts written without spaces between words (Chinese, Japanese, Korean,
// fullwidth forms): a line may break before or after any of their characters.
bool breaksAnywhere(std::uint32_t codePoint) {
    return (codePoint >= 0x2E80 && codePoint <= 0xA4CF) || (codePoint >= 0xAC00 && codePoint <= 0xD7AF) ||
           (codePoint >= 0xF900 && codePoint <= 0xFAFF) || (codePoint >= 0xFE30 && codePoint <= 0xFE4F) ||
           (codePoint >= 0xFF00 && codePoint <= 0xFFEF);
}

bool mayBreakBetween(std::uint32_t before, std::uint32_t after) {
    return before == ' ' || after == ' ' || breaksAnywhere(before) || breaksAnywhere(after);
}

}  // namespace

bool ParagraphLayout::needed() const {
    const double boxWidth = box_.right - box_.left;
    double run = 0;
    for (std::size_t i = 0; i < codePoints_.size(); ++i) {
        const std::uint32_t cp = codePoints_[i];
        run = cp == ' ' || isLineBreak(cp) ? 0 : run + widths_[i];
        if (run > boxWidth) return true;
    }
    return false;
}

std::size_t ParagraphLayout::lineEnd(std::size_t start) const {
    const std::size_t count = codePoints_.size();
    const double boxWidth = box_.right - box_.left;
    // The longest run of characters from start that fits, then back to the
    // last place the line may break; a word that fits no line is broken
    // where it stops fitting.
    std::size_t end = start;
    double used = 0;
    while (end < count && !isLineBreak(codePoints_[end]) && used + widths_[end] <= boxWidth) used += widths_[end++];
    if (end == count || isLineBreak(codePoints_[end])) return end;
    std::size_t breakAt = end;
    while (breakAt > start && !mayBreakBetween(codePoints_[breakAt - 1], codePoints_[breakAt])) --breakAt;
    return breakAt > start ? breakAt : end;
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
        if (end == start && !forced) break;  // not even one character fits
        std::size_t shown = end;
        while (shown > start && codePoints_[shown - 1] == ' ') --shown;
        double lineWidth = 0;
        for (std::size_t i = start; i < shown; ++i) lineWidth += widths_[i];
        std::size_t next = end;
        while (next < count && codePoints_[next] == ' ') ++next;
        if (forced) {
            ++next;
            if (codePoints_[end] == '\r' && next < count && codePoints_[next] == '\n') ++next;
        }
        // A paragraph's last line and a line ended by a line break are not spread.
        const bool last = next >= count || forced;
        ParagraphLine line{start, shown, box_.left, baseline, 0};
        switch (alignment) {
            case ParagraphAlignment::Left: break;
            case ParagraphAlignment::Right: line.x = box_.right - lineWidth; break;
            case ParagraphAlignment::Centre: line.x = box_.left + (boxWidth - lineWidth) / 2; break;
            case ParagraphAlignment::Justify:
                if (!last && shown - start > 1)
                    line.spacing = (boxWidth - lineWidth) / static_cast<double>(shown - start - 1);
                break;
        }
        lines.push_back(line);
        start = next;
        baseline -= leading;
        if (start < count && baseline < lowest) break;
    }
    return lines;
}
