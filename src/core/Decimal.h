#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

// A number as its decimal digits say it, exactly: digits x 10^exponent.
// Money is rounded and written from these digits, never from a binary
// floating-point number, so that 2.675 rounds as a person rounds it (to
// 2.68) and 12345678 cents are 123,456.78 to the last digit.
struct Decimal {
    bool negative = false;
    std::string digits;  // without leading zeros; empty for zero
    int exponent = 0;

    // The number a text writes: an optional sign, digits with an optional
    // point (at least one digit), an optional exponent (e or E, an optional
    // sign, digits), with spaces around; nullopt for any other text.
    static std::optional<Decimal> parse(std::string_view text);

    bool isZero() const { return digits.empty(); }
    // How many digits stand before the point (0 for a number below 1).
    long long digitsBeforePoint() const {
        return digits.empty() ? 0 : std::max<long long>(0, static_cast<long long>(digits.size()) + exponent);
    }
    // True when no digit stands after the point.
    bool isWhole() const;
    // Rounded to the given places after the point (0 or more), half away
    // from zero; a result of zero has no sign. Its exponent is then
    // -places (or more, for zero).
    Decimal rounded(int places) const;
    // Moved places to the right (negative: to the left), exactly.
    Decimal scaled(int places) const;
    // The whole number it is, when it is one that fits in 32 bits.
    std::optional<int> toInt() const;
    // The nearest binary floating-point number.
    double toDouble() const;
};

// How a number is written: places after the point (0 to 10), the text that
// groups the digits before the point in threes (may be empty), the point.
struct DecimalStyle {
    int places = 2;
    std::string_view thousands = ",";
    std::string_view point = ".";
};

// The number rounded to style.places and written without an exponent, its
// digits grouped; "-" before it when it is below zero once rounded. Every
// digit is written: the caller keeps numbers of thousands of digits away.
std::string writeDecimal(const Decimal& number, const DecimalStyle& style);

// The rounded number as a script writes a number: no grouping, "." as the
// point, trailing zeros after the point dropped ("2.5", "-0.01", "3").
std::string plainDecimal(const Decimal& number);
