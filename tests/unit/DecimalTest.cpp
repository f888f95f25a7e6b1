/*
 * Parses numbers from text and checks how they are rounded, scaled and written, judged by their
 * decimal digits. writeDecimal groups the thousands and fills up to the places asked for, while
 * plainDecimal does neither. Text that is no number gives an empty result from parse. The last
 * test also checks which rounded numbers can be had as an int.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Decimal.h"

namespace {

// Refused text gives a fixed answer instead of a failure, so good and bad input can share one
// table.
std::string written(const char* text, int places, const char* thousands = ",", const char* point = ".") {
    const auto number = Decimal::parse(text);
    if (!number) return "(no number)";
    return writeDecimal(*number, DecimalStyle{places, thousands, point});
}

// Half goes away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Blanks around the number,
// a leading '+' and a point with digits on one side only are accepted; a lone point or an exponent
// without digits is not.
TEST(Decimal, WritesRoundedHalfAwayFromZeroAsTheDigitsSay) {
    const struct {
        const char* text;
        int places;
        const char* thousands;
        const char* point;
        const char* expected;
    } rows[] = {
        {"2.675", 2, ",", ".", "2.68"},  // 2.67499999... as a binary double
        {"1.005", 2, ",", ".", "1.01"},
        {"-0.005", 2, ",", ".", "-0.01"},
        {"-0.004", 2, ",", ".", "0.00"},  // zero once rounded: no sign
        {"0.0049999", 2, ",", ".", "0.00"},
        {"2.5", 0, ",", ".", "3"},
        {"-2.5", 0, ",", ".", "-3"},
        {"1234.5", 2, ",", ".", "1,234.50"},
        {"1234.5", 2, ".", ",", "1.234,50"},
        {"1234567.891", 1, "", ".", "1234567.9"},
        {"1234567.891", 1, "'", ".", "1'234'567.9"},
        {"1234567.891", 1, "\u202F", ",", "1\u202F234\u202F567,9"},
        {"999.995", 2, ",", ".", "1,000.00"},  // rounds up into a new group
        {"-999999.5", 0, ",", ".", "-1,000,000"},
        {"0", 2, ",", ".", "0.00"},
        {"-0", 0, ",", ".", "0"},
        {"0.1234567891", 10, ",", ".", "0.1234567891"},
        {"3", 10, ",", ".", "3.0000000000"},
        {"42", 0, ",", ".", "42"},
        {"1.25e+006", 2, ",", ".", "1,250,000.00"},
        {"1e-005", 5, ",", ".", "0.00001"},
        {"1e-005", 4, ",", ".", "0.0000"},
        {"999999999999999", 0, ",", ".", "999,999,999,999,999"},
        {"-2147483648", 0, ",", ".", "-2,147,483,648"},
        {"  .5 ", 0, ",", ".", "1"},
        {"+7.", 1, ",", ".", "7.0"},
        {"12a", 2, ",", ".", "(no number)"},
        {"", 2, ",", ".", "(no number)"},
        {".", 2, ",", ".", "(no number)"},
        {"1e", 2, ",", ".", "(no number)"},
        {"1e+", 2, ",", ".", "(no number)"},
        {"--1", 2, ",", ".", "(no number)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(written(row.text, row.places, row.thousands, row.point), row.expected)
            << row.text << " to " << row.places << " places";
}

TEST(Decimal, WholeNumbersScaledToMinorUnits) {
    // A whole number of cents moved two places to the left is written exactly.
    const struct {
        const char* units;
        // Serves twice, as the distance the point moves and as the number of places written, so no
        // digit is rounded away: 7 with 3 places becomes 0.007.
        int places;
        const char* expected;
    } rows[] = {
        {"12345678", 2, "123,456.78"}, {"-5", 2, "-0.05"},        {"1500", 0, "1,500"},
        {"110354", 2, "1.103,54"},     {"0", 2, "0.00"},          {"7", 1, "0.7"},
        {"7", 3, "0.007"},             {"2147483647", 2, "21,474,836.47"}, {"-2147483648", 2, "-21,474,836.48"},
        {"4938268", 2, "49,382.68"},   {"1.2e3", 2, "12.00"},
    };
    for (const auto& row : rows) {
        const auto units = Decimal::parse(row.units);
        ASSERT_TRUE(units && units->isWhole()) << row.units;
        // The row is recognised by its text, so changing its units means changing this line too;
        // the other rows use a comma for thousands.
        const bool european = std::string(row.units) == "110354";
        EXPECT_EQ(writeDecimal(units->scaled(-row.places),
                               DecimalStyle{row.places, european ? "." : ",", european ? "," : "."}),
                  row.expected)
            << row.units;
    }
    EXPECT_FALSE(Decimal::parse("12.5")->isWhole());
    // The value decides, not the spelling: 12.000 and 1.5e1, which is 15, are whole although their
    // text has a point.
    EXPECT_TRUE(Decimal::parse("12.000")->isWhole());
    EXPECT_TRUE(Decimal::parse("1.5e1")->isWhole());
}

// The plain form has no filling zeros, so -0.004 to two places is "0" and not "0.00".
TEST(Decimal, RoundedNumbersAsAScriptWritesThem) {
    const struct {
        const char* text;
        int places;
        const char* plain;
        bool fitsInt;
        int integer;
    } rows[] = {
        {"2.675", 2, "2.68", false, 0},   {"-2.5", 0, "-3", true, -3},     {"2.5", 0, "3", true, 3},
        {"-0.004", 2, "0", true, 0},      {"1.25", 1, "1.3", false, 0},    {"-1.25", 1, "-1.3", false, 0},
        {"2147483647.4", 0, "2147483647", true, 2147483647},
        {"2147483647.5", 0, "2147483648", false, 0},
        {"123456.789", 2, "123456.79", false, 0},
    };
    for (const auto& row : rows) {
        const Decimal r = Decimal::parse(row.text)->rounded(row.places);
        EXPECT_EQ(plainDecimal(r), row.plain) << row.text;
        // An int needs a whole value within 32 bits after rounding: 2147483647.4 rounds down and
        // fits, 2147483647.5 rounds up to one too many, and 2.68 is not whole.
        EXPECT_EQ(r.toInt().has_value(), row.fitsInt) << row.text;
        // The optional may be read only when it holds a value; in the other rows integer is not
        // compared.
        if (row.fitsInt) {
            EXPECT_EQ(*r.toInt(), row.integer) << row.text;
        }
    }
}

}  // namespace
