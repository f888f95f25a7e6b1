#pragma once

#include <cstdint>
#include <vector>

#include "core/Value.h"

// The argument values of one command call, leftmost first.
class ArgumentList {
public:
    ArgumentList() { values_.reserve(6); }
    void clear() { values_.clear(); }
    void append(Value value) { values_.push_back(std::move(value)); }
    std::uint32_t count() const { return static_cast<std::uint32_t>(values_.size()); }
    const Value& at(std::uint32_t index) const { return values_[index]; }
    const String& text(std::uint32_t index) const { return values_[index].text(); }
    double real(std::uint32_t index) const { return values_[index].text().toReal(); }
    int integer(std::uint32_t index) const { return values_[index].text().toInt(); }

private:
    std::vector<Value> values_;
};
