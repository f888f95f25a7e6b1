/*
 * Checks Value arithmetic and copying. A Value pairs a type with a text, and a number may also be
 * held without its text, which is then produced when asked for. The arithmetic test runs a table
 * of operand pairs through one dispatcher and compares both the type and the text of the result.
 * The copy test assigns between differently held values in both directions.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Value.h"

namespace {

using T = ValueType;

struct Row {
    char op;
    Value left;
    Value right;
    T type;
    const char* text;
};

// The text is kept as written, which matters for reals: "3.0" joined to a text stays "3.0".
Value v(T type, const char* text) { return Value(type, text); }

// Any operator other than the first three divides, so a mistyped one in a row would be tested as a
// division.
Value apply(char op, const Value& a, const Value& b) {
    switch (op) {
        case '+': return Value::add(a, b);
        case '-': return Value::subtract(a, b);
        case '*': return Value::multiply(a, b);
        default: return Value::divide(a, b);
    }
}

// Two integers give an integer, except that division gives a real even when it comes out even; a
// real on either side gives a real. A text on the left of a plus takes on the text of the right
// operand. The other pairings in the table give type None with an empty text, including a number
// plus a text.
TEST(ValueArithmetic, FollowsTheTypeTables) {
    const Value i2 = v(T::Integer, "2");
    const Value i3 = v(T::Integer, "3");
    const Value r3 = v(T::Real, "3.0");
    const Value text = v(T::Text, "Page ");
    const Value color = v(T::Color, "FF0000");
    const Value none;
    // Integer results wrap at 32 bits: 65536 * 65536 is 2^32, which leaves 0. Division by zero
    // gives the text "inf". A real operand is read back from its text, where the e and the plus
    // are skipped, so "1e+006" counts as 1006 and adding 1 gives 1007.
    const Row rows[] = {
        {'+', i2, i3, T::Integer, "5"},
        {'+', i2, r3, T::Real, "5"},
        {'+', r3, i2, T::Real, "5"},
        {'/', v(T::Integer, "7"), i2, T::Real, "3.5"},
        {'/', v(T::Integer, "6"), i3, T::Real, "2"},
        {'-', i2, i3, T::Integer, "-1"},
        {'*', i2, r3, T::Real, "6"},
        {'+', text, v(T::Integer, "5"), T::Text, "Page 5"},
        {'+', text, r3, T::Text, "Page 3.0"},
        {'+', text, color, T::Text, "Page FF0000"},
        {'+', text, none, T::Text, "Page "},
        {'+', v(T::Integer, "5"), text, T::None, ""},
        {'-', text, v(T::Integer, "1"), T::None, ""},
        {'*', text, i2, T::None, ""},
        {'/', text, i2, T::None, ""},
        {'+', color, i2, T::None, ""},
        {'+', i2, color, T::None, ""},
        {'*', color, color, T::None, ""},
        {'+', none, i2, T::None, ""},
        {'+', v(T::Integer, "2147483647"), v(T::Integer, "1"), T::Integer, "-2147483648"},
        {'*', v(T::Integer, "65536"), v(T::Integer, "65536"), T::Integer, "0"},
        {'-', v(T::Integer, "-2147483648"), v(T::Integer, "1"), T::Integer, "2147483647"},
        {'/', v(T::Integer, "1"), v(T::Integer, "0"), T::Real, "inf"},
        {'*', v(T::Integer, "1234567"), v(T::Real, "1.0"), T::Real, "1.23457e+006"},
        {'*', v(T::Real, "1000.0"), v(T::Integer, "1000"), T::Real, "1e+006"},
        {'+', v(T::Real, "1e+006"), v(T::Integer, "1"), T::Real, "1007"},
        {'+', v(T::Integer, "0"), v(T::Integer, "1"), T::Integer, "1"},
        {'+', v(T::Integer, "1"), v(T::Integer, "1"), T::Integer, "2"},
    };
    for (const Row& row : rows) {
        const Value result = apply(row.op, row.left, row.right);
        EXPECT_EQ(result.type(), row.type) << row.left.text().c_str() << ' ' << row.op << ' ' << row.right.text().c_str();
        EXPECT_EQ(std::string(result.text().view()), row.text)
            << row.left.text().c_str() << ' ' << row.op << ' ' << row.right.text().c_str();
    }
}

// A number kept without its text is copied over values of every kind and
// back: each copy reads as the value copied, whatever text it held before.
TEST(ValueCopy, CarriesANumberKeptWithoutItsText) {
    const Value number = Value::integer(-42);
    // The first text is too long for a String's own bytes, so the copies below replace heap text
    // as well as short, empty and numeric values.
    const Value others[] = {v(T::Text, "a text longer than the inline buffer of a String"), v(T::Text, "short"),
                            v(T::Real, "1.5"), Value(), Value::integer(7)};
    for (const Value& other : others) {
        // Starting from the other value gives the assignment something old to replace; a text left
        // behind would show in place of "-42".
        Value copy = other;
        copy = number;
        EXPECT_EQ(copy.type(), T::Integer);
        EXPECT_EQ(std::string(copy.text().view()), "-42");
        EXPECT_EQ(copy.integer(), -42);
        EXPECT_EQ(copy.real(), -42.0);
        // And a value with a text copied over the number shows that text.
        Value back = Value::integer(5);
        // None of the other values reads as 5, so any remainder of the overwritten number would
        // show in the type or text.
        back = other;
        EXPECT_EQ(back.type(), other.type());
        EXPECT_EQ(std::string(back.text().view()), std::string(other.text().view()));
    }
}

}  // namespace
