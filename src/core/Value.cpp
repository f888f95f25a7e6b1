/*
 * Computes the four script operators, choosing the result by the operand types: two Integers stay
 * Integer except under division, which yields a Real, and other pairs of numbers go through double
 * and are kept as text.
 */
#include "core/Value.h"

#include <cstdint>

namespace {
bool isNumber(ValueType t) { return t == ValueType::Integer || t == ValueType::Real; }

using Op = Value::Arithmetic;

Value arithmetic(const Value& left, const Value& right, Op op) {
    if (!isNumber(left.type()) || !isNumber(right.type())) return Value();
    if (left.type() == ValueType::Integer && right.type() == ValueType::Integer)
        return Value::integer(Value::wrapping(op, left.integer(), right.integer()));
    const double a = left.real();
    const double b = right.real();
    const double r = op == Op::Add ? a + b : op == Op::Subtract ? a - b : a * b;
    // The double itself is not cached, so later reads see the rounded text.
    return Value(ValueType::Real, String(r));
}
}  // namespace

Value Value::add(const Value& left, const Value& right) {
    // The left type decides: Text "a" plus Integer 5 gives "a5", while Integer 5 plus Text "a"
    // gives None.
    if (left.type() == ValueType::Text) return Value(ValueType::Text, left.text() + right.text());
    return arithmetic(left, right, Op::Add);
}

Value Value::subtract(const Value& left, const Value& right) { return arithmetic(left, right, Op::Subtract); }

Value Value::multiply(const Value& left, const Value& right) { return arithmetic(left, right, Op::Multiply); }

Value Value::divide(const Value& left, const Value& right) {
    if (!isNumber(left.type()) || !isNumber(right.type())) return Value();
    return Value(ValueType::Real, String(left.real() / right.real()));
}
