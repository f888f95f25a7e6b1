#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/Compiler.h"
#include "script/Evaluator.h"

namespace {

namespace fs = std::filesystem;
using T = ValueType;

struct Outcome {
    T type = T::None;
    std::string text;
    std::string error;
    int line = 0;
};

// Runs a script pass by pass, as the compile loop does, and gives the value
// of the last pass and the error reported, if any. The script is written
// exactly as given, so the last byte is never read: end it with a blank.
Outcome run(const std::string& source) {
    const fs::path dir = fs::temp_directory_path() / ("quorlin-eval-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.qs";
    std::ofstream(script, std::ios::binary) << source;

    Compiler compiler;
    auto file = std::make_unique<SourceFile>();
    EXPECT_TRUE(file->load(script.c_str()));
    compiler.pushFile(std::move(file));
    compiler.pdf.open((dir / "out.pdf").c_str());
    compiler.pdf.setEncoding("WinAnsiEncoding");
    Value last;
    while (compiler.hasMoreInput() && !compiler.hasError()) last = evaluate(compiler);
    Outcome outcome{last.type(), std::string(last.text().view()), "", 0};
    if (compiler.hasError()) {
        outcome.error = std::string(compiler.errorMessage().view());
        outcome.line = compiler.errorLine();
    }
    compiler.pdf.close();
    fs::remove_all(dir);
    return outcome;
}

TEST(Evaluate, LeftToRightWithoutPrecedence) {
    const struct {
        const char* source;
        T type;
        const char* text;
    } rows[] = {
        {"1 + 2 * 3 ", T::Integer, "9"},
        {"1 + (2 * 3) ", T::Integer, "7"},
        {"10 - 2 - 3 ", T::Integer, "5"},
        {"2 * 3 + 4 ", T::Integer, "10"},
        {"-5 ", T::Integer, "5"},
        {"0 - 5 ", T::Integer, "-5"},
        {"3 * -2 ", T::Integer, "2"},
        {"7 / 2 ", T::Real, "3.5"},
        {"\"Total \" + 2 * 3 ", T::None, ""},
        {"\"Total: \" + 12 * 1.0 ", T::None, ""},
        {"\"Total: \" + (12 * 1.0) ", T::Text, "Total: 12"},
        {"1 2 ", T::Integer, "2"},
        {"TRUE ", T::Integer, "0"},
        {"FALSE ", T::Integer, "1"},
        {"TRUE + 1 ", T::Integer, "1"},
        {"#Ff8 ", T::Color, "Ff8"},
        {"\"a\" ", T::Text, "a"},
        {"1.50 ", T::Real, "1.50"},
        {"PAGE_WIDTH ", T::Real, "0"},
        {"PAGE_CENTRE ", T::Real, "0"},
        {"TRIM(\"  a  \") ", T::Text, "a"},
        {"TRIM(\"right\", \"   \") ", T::Text, " "},
        {"TRIM(\"x\", \"LEFT\") ", T::Text, "LEFT"},
        {"VAR x; x + 1 + 2 ", T::Integer, "3"},
        {"VAR x = 5; x = x + 1; x ", T::Integer, "6"},
        {"VAR a; VAR b; a = b = 1; a + b ", T::Integer, "2"},
        {"VAR x; X = 5; x ", T::Integer, "5"},
        {"VAR x; x = 1; VAR X; x ", T::Integer, "1"},
        {"VAR x; x = \"a\"; x = 2; x ", T::Integer, "2"},
        {"VAR x; x ", T::None, ""},
        {"VAR s; s = \"  b \"; TRIM(s) = 1; s ", T::Integer, "1"},
        {"VAR _total1 = 3; _TOTAL1 ", T::Integer, "3"},
        {"VAR s = \"Page \"; s + 5 ", T::Text, "Page 5"},
        {"(((1))) ", T::Integer, "1"},
        {"INCLUDE(\"missing\") ", T::None, ""},
    };
    for (const auto& row : rows) {
        const Outcome outcome = run(row.source);
        if (std::string(row.source).find("INCLUDE") == std::string::npos) {
            EXPECT_EQ(outcome.error, "") << row.source;
        }
        EXPECT_EQ(outcome.type, row.type) << row.source;
        EXPECT_EQ(outcome.text, row.text) << row.source;
    }
}

TEST(Evaluate, ReportsTheLastMessageWithItsLine) {
    const struct {
        const char* source;
        const char* error;
        int line;
    } rows[] = {
        {"(x + 1) ", "Expected ')' token", 1},
        {"y = 5; ", "Unknown identifier found", 1},
        {"5 = 3; ", "Invalid left hand side parameter for assignment operator", 1},
        {"1;\n) ", "Unexpected token", 2},
        {"1;\n\n, ", "Unexpected ',' found", 3},
        {"VAR 5; ", "Identifier expected", 1},
        {"VAR text; ", "Identifier expected", 1},
        {"VAR Line; ", "Identifier expected", 1},
        {"VAR a, b; ", "Unexpected ',' found", 1},
        {"VAR ", "Identifier expected", 1},
        {"PAGE_WIDTH(); ", "Expected ')' token", 1},
        {"\n\nfoo ", "Unknown identifier found", 3},
        {"TRIM 1 ", "Incorrect amount of arguments for Trim(2) function", 1},
        {"PAGE_WIDTH + PAGEWIDTH ", "No page available for operation", 1},
        {"TRIM(1; 2) ", "Expected ',' or ')' token", 1},
        {"TRIM(1, 2, 3) ", "Incorrect amount of arguments for Trim(2) function", 1},
        {"TRIM() ", "Incorrect amount of arguments for Trim(2) function", 1},
        {"TRIM(1,", "Expected ',' or ')' token", 1},
        {"\"x\ny\" z ", "Unknown identifier found", 2},
        {"\"x\\\ny\" z ", "Unknown identifier found", 1},
        {"TEXT(1, 2, 3, 4) ", "No page available for operation", 1},
        {"LINE(1, 2; ", "No page available for operation", 1},
        {"INCLUDE() ", "Incorrect amount of arguments for Include(1) function", 1},
        {"INCLUDE(\"a\", \"b\") ", "Incorrect amount of arguments for Include(1) function", 1},
        {"INCLUDE(\"nothere.qs\") ", "Unable to open input file 'nothere.qs'", 1},
        {"\r\n\r\nbad ", "Unknown identifier found", 3},
    };
    for (const auto& row : rows) {
        const Outcome outcome = run(row.source);
        EXPECT_EQ(outcome.error, row.error) << row.source;
        EXPECT_EQ(outcome.line, row.line) << row.source;
    }
}

TEST(Evaluate, DeepNestingIsRefusedNotOverflowed) {
    const struct {
        const char* prefix;
        const char* open;
    } rows[] = {{"", "("}, {"", "TRIM("}, {"VAR x; ", "x = "}, {"", "1 + ("}};
    for (const auto& [prefix, open] : rows) {
        std::string source = prefix;
        for (int i = 0; i < 100000; ++i) source += open;
        const Outcome outcome = run(source + "1 ");
        EXPECT_EQ(outcome.error, "Expression nested too deeply") << open;
    }
    std::string fine;
    for (int i = 0; i < 990; ++i) fine += "(";
    fine += "1";
    for (int i = 0; i < 990; ++i) fine += ")";
    EXPECT_EQ(run(fine + " ").text, "1");
}

}  // namespace
