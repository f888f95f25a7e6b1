/*
 * Reads decimal text into a sign, a digit string and a power of ten, and rounds, shifts, converts
 * and writes numbers from those digits. Parsing and rounding both end in one normal form, without
 * zeros at either end of the digits, and other methods lean on it: an empty string means zero, and
 * a negative exponent means a fraction. Writing rounds first and then pads with zeros until each
 * place has its digit.
 */
#include "core/Decimal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Drops the leading zeros of digits and the trailing ones (raising the
// exponent), so that equal numbers have one form.
Decimal normalised(bool negative, std::string digits, long long exponent) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return Decimal{};
    digits.erase(0, first);
    const std::size_t last = digits.find_last_not_of('0');
    // 1200 with exponent -2 becomes 12 with exponent 0: each zero cut from the end is made up for
    // in the exponent.
    exponent += static_cast<long long>(digits.size() - 1 - last);
    digits.erase(last + 1);
    return Decimal{negative, std::move(digits), static_cast<int>(exponent)};
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::string digits;
    long long exponent = 0;
    bool any = false;
    while (at < text.size() && isDigit(text[at])) {
        digits += text[at++];
        any = true;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            digits += text[at++];
            --exponent;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool down = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) down = text[at++] == '-';
        if (at == text.size() || !isDigit(text[at])) return std::nullopt;
        long long written = 0;
        while (at < text.size() && isDigit(text[at])) {
            // The cap keeps a very long exponent from overflowing, while its remaining digits are
            // still consumed.
            written = std::min<long long>(written * 10 + (text[at++] - '0'), 1'000'000'000);
        }
        exponent += down ? -written : written;
    }
    if (at != text.size()) return std::nullopt;
    // Beyond these a number has more digits than any text can hold.
    if (exponent > 100'000'000 || exponent < -100'000'000) {
        // 0e999999999 is still zero, so the digits are looked at before a huge exponent is
        // refused.
        if (digits.find_first_not_of('0') == std::string::npos) return Decimal{};
        if (exponent < 0) return Decimal{};  // too small to show at any places: zero
        return std::nullopt;
    }
    return normalised(negative, std::move(digits), exponent);
}

bool Decimal::isWhole() const { return exponent >= 0 || digits.empty(); }

Decimal Decimal::rounded(int places) const {
    if (digits.empty() || exponent >= -places) return *this;
    // The digits that stand below 10^-places go; the first of them decides.
    const long long dropped = static_cast<long long>(-places) - exponent;
    // For 2.675 at two places, 2675 with exponent -3 drops one digit: 267 is kept and the 5 raises
    // it to 268.
    const long long length = static_cast<long long>(digits.size());
    if (dropped > length) return Decimal{};  // below a tenth of the last place
    // When dropped equals length nothing is kept, but the first digit still decides: 0.07 at one
    // place becomes 0.1.
    std::string kept = digits.substr(0, static_cast<std::size_t>(length - dropped));
    const bool up = digits[static_cast<std::size_t>(length - dropped)] >= '5';
    if (up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        // No digit was left to take the carry: 9.99 at one place has turned 99 into 00, and the
        // new 1 makes it 100, or 10.0.
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    return normalised(negative, std::move(kept), -places);
}

Decimal Decimal::scaled(int places) const {
    if (digits.empty()) return *this;
    Decimal moved = *this;
    moved.exponent += places;
    return moved;
}

std::optional<int> Decimal::toInt() const {
    if (!isWhole()) return std::nullopt;
    if (digits.empty()) return 0;
    // At most ten digits get past this, so the value built below stays within long long until the
    // 32-bit range is tested.
    if (digits.size() + static_cast<std::size_t>(exponent) > 10) return std::nullopt;
    long long value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    for (int i = 0; i < exponent; ++i) value *= 10;
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

double Decimal::toDouble() const {
    if (digits.empty()) return 0;
    const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

std::string writeDecimal(const Decimal& number, const DecimalStyle& style) {
    const Decimal r = number.rounded(style.places);
    // All digits from the highest to 10^-places.
    std::string all = r.digits;
    // Rounding left the exponent at -places or above, so the count is never negative; 1200 at two
    // places goes from 12 to 120000.
    if (!all.empty()) all.append(static_cast<std::size_t>(r.exponent + style.places), '0');
    // A number below one still needs a digit before the point: 0.05 at two places is 5 and becomes
    // 005.
    if (all.size() < static_cast<std::size_t>(style.places) + 1)
        all.insert(0, static_cast<std::size_t>(style.places) + 1 - all.size(), '0');
    const std::size_t whole = all.size() - static_cast<std::size_t>(style.places);
    std::string out;
    if (!r.isZero() && r.negative) out += '-';
    for (std::size_t i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0) out += style.thousands;
        out += all[i];
    }
    if (style.places > 0) {
        out += style.point;
        out.append(all, whole, std::string::npos);
    }
    return out;
}

std::string plainDecimal(const Decimal& number) {
    if (number.isZero()) return "0";
    // As many places as the number itself has, so the rounding in writeDecimal changes nothing.
    const int places = number.exponent < 0 ? -number.exponent : 0;
    return writeDecimal(number, DecimalStyle{places, "", "."});
}
