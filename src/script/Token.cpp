#include "script/Token.h"

#include <algorithm>

#include "core/WordBytes.h"

namespace {

using wordbytes::foldBits;
using wordbytes::load64;

// Keywords are found through a perfect hash of a word's first eight bytes
// (letters folded, as wordbytes::foldBits folds them) and its length, so
// that a word that is no keyword mostly costs one look into a table, and a
// keyword one or two comparisons of eight bytes.
constexpr std::size_t shortestKeyword = 3;
constexpr std::size_t longestKeyword = 14;

// A keyword's bytes folded as a word's are, eight at a time: its first
// eight bytes (fewer for a short one) and its last eight.
constexpr std::uint64_t foldedBytes(std::string_view text, std::size_t from, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i)
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[from + i]) | 0x20u) << (8 * i);
    return word;
}
struct FoldedKeyword {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint64_t length;
};
constexpr std::array<FoldedKeyword, keywordSpellings.size()> foldedKeywords = [] {
    std::array<FoldedKeyword, keywordSpellings.size()> table{};
    for (std::size_t i = 0; i < keywordSpellings.size(); ++i) {
        const std::string_view k = keywordSpellings[i];
        table[i].head = foldedBytes(k, 0, std::min<std::size_t>(k.size(), 8));
        table[i].tail = k.size() > 8 ? foldedBytes(k, k.size() - 8, 8) : 0;
        table[i].length = k.size();
    }
    return table;
}();

// The slot of a word's folded first bytes and length among 128: the top
// seven bits of their product with a multiplier that gives every keyword a
// slot of its own (found while compiling).
constexpr unsigned keywordSlotBits = 7;
constexpr std::size_t keywordSlot(std::uint64_t head, std::uint64_t length, std::uint64_t multiplier) {
    return static_cast<std::size_t>(((head ^ length) * multiplier) >> (64 - keywordSlotBits));
}
struct KeywordHash {
    std::uint64_t multiplier;
    std::array<std::int8_t, std::size_t{1} << keywordSlotBits> slots;
};
constexpr KeywordHash keywordHash = [] {
    for (std::uint64_t k = 0; k < 100000; ++k) {
        const std::uint64_t multiplier = (0x9E3779B97F4A7C15ull + k * 0x6A09E667F3BCC909ull) | 1u;
        KeywordHash hash{multiplier, {}};
        for (auto& slot : hash.slots) slot = -1;
        bool distinct = true;
        for (std::size_t i = 0; i < foldedKeywords.size() && distinct; ++i) {
            std::int8_t& slot = hash.slots[keywordSlot(foldedKeywords[i].head, foldedKeywords[i].length, multiplier)];
            distinct = slot < 0;
            slot = static_cast<std::int8_t>(i);
        }
        if (distinct) return hash;
    }
    throw "no multiplier gives every keyword a slot of its own";  // stops the compilation
}();

}  // namespace

TokenKind keywordKind(const char* word, std::uint32_t length) {
    if (length < shortestKeyword || length > longestKeyword) return TokenKind::Identifier;
    const std::uint64_t head = (load64(word) | foldBits) & wordbytes::firstBytes(length < 8 ? length : 8);
    const int index = keywordHash.slots[keywordSlot(head, length, keywordHash.multiplier)];
    if (index < 0) return TokenKind::Identifier;
    const FoldedKeyword& keyword = foldedKeywords[static_cast<std::size_t>(index)];
    if (keyword.head != head || keyword.length != length) return TokenKind::Identifier;
    if (length > 8 && (load64(word + length - 8) | foldBits) != keyword.tail) return TokenKind::Identifier;
    return static_cast<TokenKind>(firstKeywordKind + index);
}

TokenKind addedWordKind(const String& word) {
    for (std::size_t i = 0; i < addedWordSpellings.size(); ++i)
        if (word.upperEquals(addedWordSpellings[i])) return static_cast<TokenKind>(firstAddedKind + static_cast<int>(i));
    return TokenKind::Identifier;
}
