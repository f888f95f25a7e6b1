#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/CallerValues.h"

namespace {

// The edges of what a -D value must look like when the script's default is
// a number: 32 bits for a whole number, no sign but '-', no exponent.
TEST(CallerValues, NumberOfKind) {
    const struct {
        const char* text;
        bool integer;
        bool real;
    } rows[] = {
        {"0", true, true},
        {"007", true, true},
        {"2147483647", true, true},
        {"2147483648", false, true},
        {"-2147483648", true, true},
        {"-2147483649", false, true},
        {"99999999999999999999", false, true},
        {"2.25", false, true},
        {"-0.5", false, true},
        {"", false, false},
        {"-", false, false},
        {"--1", false, false},
        {"+1", false, false},
        {" 1", false, false},
        {"1 ", false, false},
        {"1.", false, false},
        {".5", false, false},
        {"1.2.3", false, false},
        {"1e3", false, false},
        {"0x10", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isNumberOfKind(row.text, ValueType::Integer), row.integer) << '"' << row.text << '"';
        EXPECT_EQ(isNumberOfKind(row.text, ValueType::Real), row.real) << '"' << row.text << '"';
    }
}

// A data file's numbers keep the text as written and take the kind the
// language gives such a literal: whole numbers within 32 bits are Integers,
// larger ones and any with a point or exponent are Reals. Values come in the
// file's order.
TEST(CallerValues, DataFileKindsAndTexts) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quorlin-data-" + std::to_string(::getpid()) + ".json")).string();
    {
        std::ofstream out(path, std::ios::binary);
        out << R"({"big": 2147483648, "top": 2147483647, "low": -2147483648, "huge": 18446744073709551616, "e": 1E+2,)"
            << R"( "empty": ""})";
    }
    std::vector<CallerValue> values;
    std::string problem;
    ASSERT_TRUE(readDataFile(path, values, problem)) << problem;
    std::filesystem::remove(path);

    const struct {
        const char* name;
        ValueType type;
        const char* text;
    } expected[] = {
        {"big", ValueType::Real, "2147483648"},
        {"top", ValueType::Integer, "2147483647"},
        {"low", ValueType::Integer, "-2147483648"},
        {"huge", ValueType::Real, "18446744073709551616"},
        {"e", ValueType::Real, "1E+2"},
        {"empty", ValueType::Text, ""},
    };
    ASSERT_EQ(values.size(), std::size(expected));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].name, expected[i].name);
        EXPECT_EQ(values[i].value.type(), expected[i].type) << expected[i].name;
        EXPECT_EQ(std::string(values[i].value.text().view()), expected[i].text) << expected[i].name;
    }
}

}  // namespace
