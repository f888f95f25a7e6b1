#pragma once

#include <cstdint>
#include <utility>

#include "core/String.h"

// The type codes a script value carries beside its text.
enum class ValueType : int { None = 1, Integer = 2, Real = 3, Text = 4, Color = 5 };

// A script value: always a text plus a type code. The text is what the
// language sees; a number is read from it at each use (toReal, toInt).
//
// So that the same text is not read again and again, a value keeps the
// numbers read from its text beside it, and an Integer made by arithmetic
// keeps only its number until its text is asked for: the text "%d" would
// write reads back as exactly that number, so nothing can tell. (A Real
// result keeps its text, which reads back as another number than the one
// computed.)
class Value {
public:
    Value() = default;
    Value(ValueType type, String text) : text_(std::move(text)), type_(type) {}
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    // A number kept without its text is copied without the text it does
    // not have yet (the copy keeps its own storage).
    Value& operator=(const Value& other) {
        if (!other.textPending_) text_ = other.text_;
        type_ = other.type_;
        textPending_ = other.textPending_;
        hasInteger_ = other.hasInteger_;
        hasReal_ = other.hasReal_;
        integer_ = other.integer_;
        real_ = other.real_;
        return *this;
    }
    // An Integer whose text is that of the number.
    static Value integer(int number) {
        Value value;
        value.setInteger(number);
        return value;
    }

    ValueType type() const { return type_; }
    void setType(ValueType type) { type_ = type; }
    const String& text() const {
        if (textPending_) writeText();
        return text_;
    }
    void setText(String text) { set(type_, std::move(text)); }
    void set(ValueType type, String&& text) {
        type_ = type;
        text_ = std::move(text);
        forgetNumbers();
    }
    // Copies into the text's own storage, which a short text reuses.
    void set(ValueType type, const String& text) {
        type_ = type;
        text_ = text;
        forgetNumbers();
    }
    // Takes the text: copied into the value's own storage when it fits
    // there (so that each keeps its buffer and nothing is allocated), by
    // swapping storage otherwise (so that a long text is not copied).
    void takeText(ValueType type, String& text) {
        type_ = type;
        if (text.length() <= text_.capacity())
            text_ = text;
        else
            text_.swap(text);
        forgetNumbers();
    }
    // Copies the given bytes in as the text, which may be read a whole
    // inline buffer's width (see String::setPaddedBytes).
    void setBytes(ValueType type, const char* bytes, std::uint32_t length) {
        type_ = type;
        text_.setPaddedBytes(bytes, length);
        forgetNumbers();
    }
    void setInteger(int number) {
        type_ = ValueType::Integer;
        integer_ = number;
        textPending_ = true;
        hasInteger_ = true;
        real_ = number;  // toReal of the text of an int is the int
        hasReal_ = true;
    }
    bool isNone() const { return type_ == ValueType::None; }
    // None with an empty text, keeping the text's storage.
    void reset() {
        type_ = ValueType::None;
        text_.clear();
        forgetNumbers();
    }
    // None, giving back the storage of a long text.
    void release() {
        if (text_.capacity() > keptCapacity) text_ = String();
        reset();
    }
    // Gives back the storage of a long text (and is None then); any other
    // value stays as it is.
    void releaseLongText() {
        if (text_.capacity() > keptCapacity) release();
    }
    void swap(Value& other) noexcept {
        text_.swap(other.text_);
        std::swap(type_, other.type_);
        std::swap(textPending_, other.textPending_);
        std::swap(hasInteger_, other.hasInteger_);
        std::swap(hasReal_, other.hasReal_);
        std::swap(integer_, other.integer_);
        std::swap(real_, other.real_);
    }

    // The text read as a number: text().toReal() and text().toInt().
    double real() const {
        if (!hasReal_) {
            real_ = text().toReal();
            hasReal_ = true;
        }
        return real_;
    }
    int integer() const {
        if (!hasInteger_) {
            integer_ = text().toInt();
            hasInteger_ = true;
        }
        return integer_;
    }

    // Whole numbers added, subtracted or multiplied as the operators do it:
    // in 32 bits, wrapping around (done unsigned, where overflow is defined).
    enum class Arithmetic { Add, Subtract, Multiply };
    static int wrapping(Arithmetic op, int left, int right) {
        const auto a = static_cast<std::uint32_t>(left);
        const auto b = static_cast<std::uint32_t>(right);
        const std::uint32_t r = op == Arithmetic::Add ? a + b : op == Arithmetic::Subtract ? a - b : a * b;
        return static_cast<std::int32_t>(r);
    }

    // The four script operators. They never fail: a combination without a
    // meaning gives None with an empty text.
    static Value add(const Value& left, const Value& right);
    static Value subtract(const Value& left, const Value& right);
    static Value multiply(const Value& left, const Value& right);
    static Value divide(const Value& left, const Value& right);

private:
    static constexpr std::uint32_t keptCapacity = 1u << 16;
    void forgetNumbers() {
        textPending_ = false;
        hasInteger_ = false;
        hasReal_ = false;
    }
    // Writes the text of a number kept without it.
    void writeText() const {
        text_ = String::formatInt(integer_);
        textPending_ = false;
    }

    mutable String text_;
    ValueType type_ = ValueType::None;
    mutable bool textPending_ = false;
    mutable bool hasInteger_ = false;
    mutable bool hasReal_ = false;
    mutable int integer_ = 0;
    mutable double real_ = 0;
};
