#include "script/VariableTable.h"

#include <array>

#include "compiler/Compiler.h"

namespace {
// Each byte with the letters a-z turned into A-Z.
constexpr auto foldTable = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return table;
}();
unsigned char folded(char c) { return foldTable[static_cast<unsigned char>(c)]; }
}  // namespace

const VariableTable::Slot VariableTable::noSlot_{};

bool VariableTable::foldedEqualBytes(const char* a, const char* b, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (folded(a[i]) != folded(b[i])) return false;
    return true;
}

// Puts a slot in the first free place from the one its hash chooses.
void VariableTable::place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = slot.hashBits & mask;
    while (slots_[at].entryPlusOne != 0) at = (at + 1) & mask;
    slots_[at] = slot;
}

// Doubles the table (at least 16 slots) and places every first spelling again.
void VariableTable::growIndex() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& slot : old)
        if (slot.entryPlusOne != 0) place(slot);
    firstSlot_ = slots_.data();
    slotMask_ = static_cast<std::uint32_t>(slots_.size() - 1);
}

std::uint32_t VariableTable::declare(const String& name) {
    if (const std::int64_t known = find(name); known >= 0) return static_cast<std::uint32_t>(known);
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Variable{name, Value()});
    // At most half full, so that probe runs stay short.
    if ((static_cast<std::size_t>(index) + 1) * 2 > slots_.size()) growIndex();
    place(Slot{index + 1, static_cast<std::uint32_t>(foldedHash(name))});
    return index;
}

void VariableTable::clear() {
    entries_.clear();
    slots_.clear();
    firstSlot_ = &noSlot_;
    slotMask_ = 0;
}

// VAR name
Value handleVar(Compiler& compiler) {
    const Token token = compiler.nextToken();
    if (token.kind != TokenKind::Identifier) {
        compiler.reportError("Identifier expected");
        return Value();
    }
    compiler.holdCallerValue(compiler.variables.declare(token.text));
    return Value();
}
