#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Value.h"

// The argument values of one command call, leftmost first. The first few
// live inside the list itself, and a list is kept for each evaluation depth
// with its values' storage, so a call allocates nothing for them.
class ArgumentList {
public:
    // Empties the list. The values are left as they are, to be filled in
    // whole when appended again, except that long texts give back their storage.
    void clear() {
        for (Value *value = inline_.data(), *end = value + inlineCount_; value != end; ++value)
            value->releaseLongText();
        inlineCount_ = 0;
        overflow_.clear();
    }
    // A new last argument for the caller to fill in place.
    Value& appendNew() {
        if (inlineCount_ < inline_.size()) return inline_[inlineCount_++];
        return overflow_.emplace_back();
    }
    // Takes back the last appendNew.
    void dropLast() {
        if (!overflow_.empty())
            overflow_.pop_back();
        else
            inline_[--inlineCount_].release();
    }
    void append(Value&& value) {
        if (inlineCount_ < inline_.size())
            inline_[inlineCount_++] = std::move(value);
        else
            overflow_.push_back(std::move(value));
    }
    std::uint32_t count() const { return inlineCount_ + static_cast<std::uint32_t>(overflow_.size()); }
    const Value& at(std::uint32_t index) const {
        return index < inline_.size() ? inline_[index] : overflow_[index - inline_.size()];
    }
    const String& text(std::uint32_t index) const { return at(index).text(); }
    double real(std::uint32_t index) const { return at(index).real(); }
    int integer(std::uint32_t index) const { return at(index).integer(); }

private:
    std::array<Value, 6> inline_;
    std::uint32_t inlineCount_ = 0;
    std::vector<Value> overflow_;
};
