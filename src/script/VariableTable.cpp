#include "script/VariableTable.h"

#include <array>
#include <cstring>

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

namespace {
// Setting bit 5 of every byte maps A-Z onto a-z and leaves every byte that
// is not a letter as it is or maps it onto another one: names that match
// with the letters folded always give the same words, and a hash of these
// words may only join more names in a slot, never separate two that match.
constexpr std::uint64_t foldBits = 0x2020202020202020ull;

std::uint64_t load64(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}
// The bytes of a word that belong to a text of count (1 to 8) bytes.
std::uint64_t firstBytes(std::uint32_t count) { return count ? ~0ull >> (64 - 8 * count) : 0; }
std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}
}  // namespace

// Reads the name eight bytes at a time: every String's storage can be read a
// whole inline buffer's width, so a name of up to eight bytes is one load.
inline std::uint64_t VariableTable::foldedHash(const String& name) {
    const char* bytes = name.c_str();
    std::uint32_t count = name.length();
    std::uint64_t hash = count;
    while (count > 8) {
        hash = mix(hash, load64(bytes) | foldBits);
        bytes += 8;
        count -= 8;
    }
    if (count == 0) return mix(hash, 0);
    if (bytes != name.c_str()) {
        bytes -= 8 - count;  // the last eight bytes, read again in part
        count = 8;
    }
    return mix(hash, (load64(bytes) | foldBits) & firstBytes(count));
}

inline bool VariableTable::foldedEqual(const String& a, const String& b) {
    const std::uint32_t count = a.length();
    if (count != b.length()) return false;
    // Most names are written the same way each time.
    if (count <= 8 && ((load64(a.c_str()) ^ load64(b.c_str())) & firstBytes(count)) == 0) return true;
    return foldedEqualBytes(a, b);
}

bool VariableTable::foldedEqualBytes(const String& a, const String& b) {
    for (std::uint32_t i = 0; i < a.length(); ++i)
        if (folded(a.at(i)) != folded(b.at(i))) return false;
    return true;
}

std::int64_t VariableTable::find(const String& name) const {
    if (slots_.empty()) return -1;
    const auto bits = static_cast<std::uint32_t>(foldedHash(name));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = bits & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.entryPlusOne == 0) return -1;
        const std::uint32_t entry = slot.entryPlusOne - 1;
        if (slot.hashBits == bits && foldedEqual(entries_[entry].name, name)) return entry;
    }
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
}

bool VariableTable::exists(const String& name) const { return find(name) >= 0; }

std::uint32_t VariableTable::indexOf(const String& name) const {
    const std::int64_t at = find(name);
    return at < 0 ? 0 : static_cast<std::uint32_t>(at);
}

std::uint32_t VariableTable::add(const String& name, ValueType type, const String& value) {
    const auto index = count();
    const bool known = find(name) >= 0;
    entries_.push_back(Variable{name, Value(type, value)});
    if (known) return index;  // the index keeps the first entry of a name
    // At most half full, so that probe runs stay short.
    if ((static_cast<std::size_t>(index) + 1) * 2 > slots_.size()) growIndex();
    place(Slot{index + 1, static_cast<std::uint32_t>(foldedHash(name))});
    return index;
}

void VariableTable::clear() {
    entries_.clear();
    slots_.clear();
}

// VAR name
Value handleVar(Compiler& compiler) {
    const Token token = compiler.nextToken();
    if (token.kind != TokenKind::Identifier) {
        compiler.reportError("Identifier expected");
        return Value();
    }
    if (!compiler.variables.exists(token.text)) compiler.variables.add(token.text, ValueType::None, String());
    return Value();
}
