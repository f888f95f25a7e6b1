#pragma once

#include "core/String.h"

// The type codes a script value carries beside its text.
enum class ValueType : int { None = 1, Integer = 2, Real = 3, Text = 4, Color = 5 };

// A script value: always a text plus a type code. Numbers are read from the
// text at each use and written back as text after each operation.
class Value {
public:
    Value() = default;
    Value(ValueType type, String text) : text_(std::move(text)), type_(type) {}

    ValueType type() const { return type_; }
    void setType(ValueType type) { type_ = type; }
    const String& text() const { return text_; }
    void setText(String text) { text_ = std::move(text); }
    void set(ValueType type, String&& text) {
        type_ = type;
        text_ = std::move(text);
    }
    // Copies into the text's own storage, which a short text reuses.
    void set(ValueType type, const String& text) {
        type_ = type;
        text_ = text;
    }
    bool isNone() const { return type_ == ValueType::None; }

    // The four script operators. They never fail: a combination without a
    // meaning gives None with an empty text.
    static Value add(const Value& left, const Value& right);
    static Value subtract(const Value& left, const Value& right);
    static Value multiply(const Value& left, const Value& right);
    static Value divide(const Value& left, const Value& right);

private:
    String text_;
    ValueType type_ = ValueType::None;
};
