#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"
#include "core/Value.h"
#include "core/WordBytes.h"

class Compiler;

// A declared script variable: its name as first written and its value.
struct Variable {
    String name;
    Value value;
};

// The script's variables in order of declaration, found by name without
// regard to the case of the letters a-z.
class VariableTable {
public:
    // Declares a variable of that name holding no value, unless one exists
    // already (which keeps its value and its first spelling); its index.
    std::uint32_t declare(const String& name);
    // The variable's value, and assigning it a new one.
    const Value& at(std::uint32_t index) const { return entries_[index].value; }
    void assign(std::uint32_t index, const Value& value) { entries_[index].value = value; }
    void clear();

    // Looks a name up once: its index, or -1 when no variable has it.
    std::int64_t find(const String& name) const { return find(name.c_str(), name.length()); }
    // The same for a name given by its bytes, which may be read eight bytes
    // past their start.
    std::int64_t find(const char* name, std::uint32_t length) const {
        const auto bits = static_cast<std::uint32_t>(foldedHash(name, length));
        for (std::uint32_t at = bits & slotMask_;; at = (at + 1) & slotMask_) {
            const Slot& slot = firstSlot_[at];
            if (slot.entryPlusOne == 0) return -1;
            const std::uint32_t entry = slot.entryPlusOne - 1;
            if (slot.hashBits == bits && foldedEqual(entries_[entry].name, name, length)) return entry;
        }
    }

private:
    // Names hash and compare with the letters a-z folded to upper case.
    //
    // Both read names eight bytes at a time: every String's storage can be
    // read a whole inline buffer's width, so a name of up to eight bytes is
    // one load. With the letters folded by wordbytes::foldBits, names that
    // match always give the same words, and the hash may only join more
    // names in a slot, never separate two that match.
    static constexpr std::uint64_t foldBits = wordbytes::foldBits;
    static std::uint64_t load64(const char* bytes) { return wordbytes::load64(bytes); }
    static std::uint64_t firstBytes(std::uint32_t count) { return wordbytes::firstBytes(count); }
    static std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        return hash ^ (hash >> 29);
    }
    static std::uint64_t foldedHash(const String& name) { return foldedHash(name.c_str(), name.length()); }
    static std::uint64_t foldedHash(const char* bytes, std::uint32_t count) {
        std::uint64_t hash = count;
        if (count > 8) {
            do {
                hash = mix(hash, load64(bytes) | foldBits);
                bytes += 8;
                count -= 8;
            } while (count > 8);
            bytes -= 8 - count;  // the last eight bytes, read again in part
            count = 8;
        }
        return mix(hash, (load64(bytes) | foldBits) & firstBytes(count));
    }
    static bool foldedEqual(const String& a, const char* b, std::uint32_t count) {
        if (count != a.length()) return false;
        // Most names are written the same way each time.
        if (count <= 8 && ((load64(a.c_str()) ^ load64(b)) & firstBytes(count)) == 0) return true;
        return foldedEqualBytes(a.c_str(), b, count);
    }
    [[gnu::noinline]] static bool foldedEqualBytes(const char* a, const char* b, std::uint32_t count);
    struct Slot;
    void place(Slot slot);
    void growIndex();

    std::vector<Variable> entries_;
    // Open addressing over a power-of-two table: each slot holds an entry's
    // index plus one (0 is an empty slot) and the low 32 bits of its name's
    // hash, which choose its place and settle most probes without comparing
    // names (and let the table grow without hashing the names again).
    struct Slot {
        std::uint32_t entryPlusOne = 0;
        std::uint32_t hashBits = 0;
    };
    std::vector<Slot> slots_;
    // The slots as find reads them: an empty table is one empty slot.
    static const Slot noSlot_;
    const Slot* firstSlot_ = &noSlot_;
    std::uint32_t slotMask_ = 0;
};

// VAR name: declares the variable unless one of that name exists.
Value handleVar(Compiler& compiler);
