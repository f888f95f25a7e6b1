// FIXED, AMOUNT and ROUND: numbers written and rounded as people write money,
// from the digits a value holds (core/Decimal.h), never through a binary
// floating-point number. None needs a page.

#include <optional>
#include <string>

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "core/Decimal.h"

namespace {

// Digits before the point up to which a number is written without an
// exponent; beyond, as the language writes any computed Real ("%g").
constexpr long long longestWhole = 15;

// The number a value holds as its digits say it; nullopt for a value that
// is no number (a text of something else, a colour, no value).
std::optional<Decimal> numberIn(const Value& value) {
    const ValueType type = value.type();
    if (type != ValueType::Integer && type != ValueType::Real && type != ValueType::Text) return std::nullopt;
    return Decimal::parse(value.text().view());
}

// The places argument: a whole number from 0 to 10; false (reported) otherwise.
bool placesIn(Compiler& compiler, const Value& value, int& places) {
    const auto number = numberIn(value);
    const auto whole = number ? number->toInt() : std::nullopt;
    if (!whole || *whole < 0 || *whole > 10) {
        compiler.reportError("Decimals must be a whole number from 0 to 10");
        return false;
    }
    places = *whole;
    return true;
}

// The number written with the call's places and separators (the third and
// fourth arguments, when given).
String written(const Decimal& number, int places, const ArgumentList& args) {
    if (number.rounded(places).digitsBeforePoint() > longestWhole) return String(number.toDouble());
    const std::string_view thousands = args.count() > 2 ? args.text(2).view() : std::string_view(",");
    const std::string_view point = args.count() > 3 ? args.text(3).view() : std::string_view(".");
    const std::string text = writeDecimal(number, DecimalStyle{places, thousands, point});
    return String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size()));
}

// The steps FIXED and ROUND share: the arguments read, the first one a
// number (else the message), the second the places; nullopt when an error
// was reported.
std::optional<Decimal> numberAndPlaces(Compiler& compiler, TokenKind kind, const char* notANumber, int& places) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, kind, args)) return std::nullopt;
    const auto number = numberIn(args.at(0));
    if (!number) {
        compiler.reportError(notANumber);
        return std::nullopt;
    }
    if (!placesIn(compiler, args.at(1), places)) return std::nullopt;
    return number;
}

}  // namespace

// FIXED(value, decimals [, thousands [, decimal]]): the value rounded to
// decimals places, half away from zero, its digits grouped.
void handleFixed(Compiler& compiler, Value& result) {
    result = Value();
    int places = 0;
    if (const auto number = numberAndPlaces(compiler, TokenKind::Fixed, "Fixed needs a number", places))
        result = Value(ValueType::Text, written(*number, places, compiler.callArguments()));
}

// AMOUNT(units, decimals [, thousands [, decimal]]): a whole number of
// minor units written exactly with decimals places (12345678 cents are
// 123,456.78).
void handleAmount(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, TokenKind::Amount, args)) return;
    const auto units = numberIn(args.at(0));
    if (!units || !units->isWhole()) {
        compiler.reportError("Amount needs a whole number of units");
        return;
    }
    int places = 0;
    if (!placesIn(compiler, args.at(1), places)) return;
    result = Value(ValueType::Text, written(units->scaled(-places), places, args));
}

// ROUND(value, decimals): the value rounded as FIXED rounds it; an Integer
// when decimals is 0 and it fits in 32 bits, else a Real that holds its
// digits (as a literal would) while the language reads them back exactly.
void handleRound(Compiler& compiler, Value& result) {
    result = Value();
    int places = 0;
    const auto number = numberAndPlaces(compiler, TokenKind::Round, "Round needs a number", places);
    if (!number) return;
    const Decimal rounded = number->rounded(places);
    if (places == 0)
        if (const auto whole = rounded.toInt()) {
            result = Value::integer(*whole);
            return;
        }
    // The language reads a number's text with 32-bit digit weights, so only
    // nine digits either side of the point come back exactly.
    const bool exact = rounded.digitsBeforePoint() <= 9 && -rounded.exponent <= 9;
    if (!exact) {
        result = Value(ValueType::Real, String(rounded.toDouble()));
        return;
    }
    const std::string text = plainDecimal(rounded);
    result = Value(ValueType::Real, String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size())));
}
