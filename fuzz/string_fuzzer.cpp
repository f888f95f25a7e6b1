// Runs the String conversions and cuts on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/String.h"
#include "core/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t half = size / 2;
    const String a = String::fromBytes(reinterpret_cast<const char*>(data), half);
    const String b = String::fromBytes(reinterpret_cast<const char*>(data) + half, size - half);
    (void)a.toReal();
    (void)a.toInt();
    (void)String(a.toReal());
    (void)a.trim();
    (void)a.trimLeft();
    (void)a.trimRight();
    (void)a.find(b);
    (void)a.rfind(b);
    (void)String::compare(a.c_str(), b.c_str());
    (void)a.substr(b.length(), a.length());
    String c = a;
    c.replace(b.length(), a.length() / 2 + 1, b);
    const ValueType types[] = {ValueType::None, ValueType::Integer, ValueType::Real, ValueType::Text, ValueType::Color};
    const Value left(types[size % 5], a);
    const Value right(types[(size / 5) % 5], b);
    (void)Value::add(left, right);
    (void)Value::subtract(left, right);
    (void)Value::multiply(left, right);
    (void)Value::divide(left, right);
    return 0;
}
