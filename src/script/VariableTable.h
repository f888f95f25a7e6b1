#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"
#include "core/Value.h"

class Compiler;

// A declared script variable: its name as first written and its value
// (type and text).
struct Variable {
    String name;
    Value value;
};

// The script's variables in order of declaration, found by name without
// regard to the case of the letters a-z.
class VariableTable {
public:
    bool exists(const String& name) const;
    // Index of the variable with this name; 0 when there is none (ask exists first).
    std::uint32_t indexOf(const String& name) const;
    // Appends a variable without testing for its name; returns its index.
    std::uint32_t add(const String& name, ValueType type, const String& value);
    const String& valueAt(std::uint32_t index) const { return entries_[index].value.text(); }
    ValueType typeAt(std::uint32_t index) const { return entries_[index].value.type(); }
    const String& nameAt(std::uint32_t index) const { return entries_[index].name; }
    void setValueAt(std::uint32_t index, const String& text) { entries_[index].value.setText(text); }
    void setTypeAt(std::uint32_t index, ValueType type) { entries_[index].value.setType(type); }
    // The whole value (with the numbers read from its text), and assigning one.
    const Value& at(std::uint32_t index) const { return entries_[index].value; }
    void assign(std::uint32_t index, const Value& value) { entries_[index].value = value; }
    void clear();
    std::uint32_t count() const { return static_cast<std::uint32_t>(entries_.size()); }

    // Looks a name up once: its index, or -1 when no variable has it.
    std::int64_t find(const String& name) const;

private:
    // Names hash and compare with the letters a-z folded to upper case.
    static std::uint64_t foldedHash(const String& name);
    static bool foldedEqual(const String& a, const String& b);
    [[gnu::noinline]] static bool foldedEqualBytes(const String& a, const String& b);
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
};

// VAR name: declares the variable unless one of that name exists.
Value handleVar(Compiler& compiler);
