/*
 * Runs whole scripts through the compiler and compares the value of the last pass, or the error
 * and its line, with what is expected. Each script goes to a temporary file, is run with a PDF
 * open beside it, and is reduced to an Outcome. run does this twice, with plain expressions read
 * in one look and then token by token, so an expectation holds for both ways of reading. The tests
 * cover values and errors of short scripts, and the limit on how deeply expressions may nest.
 */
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
// of the last pass or the error reported. The script is written
// exactly as given, so the last byte is never read: end it with a blank.
Outcome runWith(const std::string& source, bool oneLook) {
    // The process id keeps parallel test processes apart. Within one process each run uses the
    // same directory and removes it at the end, so runs must follow one another.
    const fs::path dir = fs::temp_directory_path() / ("quorlin-eval-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.qs";
    // Binary mode keeps "\r\n" and single newlines exactly as the row has them, which the line
    // counts depend on.
    std::ofstream(script, std::ios::binary) << source;

    Compiler compiler;
    compiler.evaluation.oneLook = oneLook;
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // an Outcome.
    EXPECT_TRUE(compiler.pushFile(script.c_str()));
    // No page is added, so the rows expect PAGE_WIDTH alone to be 0 and TEXT(1, 2, 3, 4) to report
    // that no page is available.
    compiler.pdf.open((dir / "out.pdf").c_str());
    compiler.pdf.setEncoding("WinAnsiEncoding");
    // Each pass writes its value here, so "1 2 " ends with 2.
    Value last;
    while (compiler.hasMoreInput() && !compiler.hasError()) compiler.runPass(last);
    // A failed pass's value is dropped, as the compile loop drops it.
    Outcome outcome{last.type(), std::string(last.text().view()), "", 0};
    if (compiler.hasError()) outcome = {T::None, "", std::string(compiler.errorMessage().view()), compiler.errorLine()};
    // The outcome already holds its own copies of the texts. The PDF is closed first because it
    // lies in the directory removed next.
    compiler.pdf.close();
    fs::remove_all(dir);
    return outcome;
}

// Compares all four fields, so the two ways of reading may not differ even in the line of an
// error.
bool operator==(const Outcome& a, const Outcome& b) {
    return a.type == b.type && a.text == b.text && a.error == b.error && a.line == b.line;
}

// The outcome with plain expressions read in one look, which must be the
// outcome token by token.
Outcome run(const std::string& source) {
    const Outcome outcome = runWith(source, true);
    const Outcome byTokens = runWith(source, false);
    EXPECT_TRUE(outcome == byTokens) << source << ": in one look " << outcome.text << outcome.error << outcome.line
                                     << ", token by token " << byTokens.text << byTokens.error << byTokens.line;
    return outcome;
}

// Each row: a script, the value of its last pass, and the error it reports
// with its line ("" and 0 when it runs through).
TEST(Evaluate, ValuesAndErrorsOfScripts) {
    // Operators are applied from left to right without precedence: "1 + 2 * 3 " is (1 + 2) * 3 =
    // 9, and parentheses are needed to get 7. For the same reason "Total " + 2 * 3 multiplies a
    // text and ends with no value. The rows also fix less expected results: "-5 " gives 5 while "0
    // - 5 " gives -5, TRUE gives 0 and FALSE 1, and 2147483647 + 1 wraps to -2147483648.
    const struct {
        // "TRIM(1," is the row without a closing blank: its comma is never read, so the call
        // reports that a ',' or ')' is expected.
        const char* source;
        T type;
        // A literal keeps its spelling until it is calculated with: 1.50 stays "1.50" and 007
        // stays "007", but 0099 + 1 gives "100".
        const char* text;
        const char* error;
        int line;
    } rows[] = {
        {"1 + 2 * 3 ", T::Integer, "9", "", 0},
        {"1 + (2 * 3) ", T::Integer, "7", "", 0},
        {"10 - 2 - 3 ", T::Integer, "5", "", 0},
        {"2 * 3 + 4 ", T::Integer, "10", "", 0},
        {"-5 ", T::Integer, "5", "", 0},
        {"0 - 5 ", T::Integer, "-5", "", 0},
        {"3 * -2 ", T::Integer, "2", "", 0},
        {"7 / 2 ", T::Real, "3.5", "", 0},
        {"\"Total \" + 2 * 3 ", T::None, "", "", 0},
        {"\"Total: \" + 12 * 1.0 ", T::None, "", "", 0},
        {"\"Total: \" + (12 * 1.0) ", T::Text, "Total: 12", "", 0},
        {"1 2 ", T::Integer, "2", "", 0},
        {"TRUE ", T::Integer, "0", "", 0},
        {"FALSE ", T::Integer, "1", "", 0},
        {"TRUE + 1 ", T::Integer, "1", "", 0},
        {"#Ff8 ", T::Color, "Ff8", "", 0},
        {"\"a\" ", T::Text, "a", "", 0},
        {"1.50 ", T::Real, "1.50", "", 0},
        {"PAGE_WIDTH ", T::Real, "0", "", 0},
        {"PAGE_CENTRE ", T::Real, "0", "", 0},
        {"TRIM(\"  a  \") ", T::Text, "a", "", 0},
        {"TRIM(\"right\", \"   \") ", T::Text, " ", "", 0},
        {"TRIM(\"x\", \"LEFT\") ", T::Text, "LEFT", "", 0},
        {"TRIM(\" a \") TRIM(\" b \") ", T::Text, "b", "", 0},
        {"VAR x = 5; x TRIM() ", T::None, "", "Incorrect amount of arguments for Trim(2) function", 1},
        {"VAR x; x + 1 + 2 ", T::Integer, "3", "", 0},
        {"VAR x = 5; x = x + 1; x ", T::Integer, "6", "", 0},
        {"VAR a; VAR b; a = b = 1; a + b ", T::Integer, "2", "", 0},
        {"VAR x; X = 5; x ", T::Integer, "5", "", 0},
        {"VAR x; x = 1; VAR X; x ", T::Integer, "1", "", 0},
        {"VAR x; x = \"a\"; x = 2; x ", T::Integer, "2", "", 0},
        {"VAR x; x ", T::None, "", "", 0},
        {"VAR s; s = \"  b \"; TRIM(s) = 1; s ", T::Integer, "1", "", 0},
        // An assignment after a call goes to the last variable its arguments
        // read, however they were read; one after "name =" to that name.
        {"VAR a = 1; VAR b = 2; TRIM(a, b) = 7; b ", T::Integer, "7", "", 0},
        {"VAR a = 1; VAR b = 2; TRIM(a, b) = 7; a ", T::Integer, "1", "", 0},
        {"VAR a = 1; VAR b = 2; TRIM(a + b) = 4; b ", T::Integer, "4", "", 0},
        {"VAR a = 1; VAR b = 2; TRIM((b) + a * (b)) = 9; b ", T::Integer, "9", "", 0},
        {"VAR x; x = 3 = 4; x ", T::Integer, "4", "", 0},
        {"VAR x; VAR y; x = y = 6; x + y ", T::Integer, "12", "", 0},
        {"VAR _total1 = 3; _TOTAL1 ", T::Integer, "3", "", 0},
        {"VAR s = \"Page \"; s + 5 ", T::Text, "Page 5", "", 0},
        {"(((1))) ", T::Integer, "1", "", 0},
        {"INCLUDE(\"missing\") ", T::None, "", "Unable to open input file 'missing'", 1},
        {"(x + 1) ", T::None, "", "Expected ')' token", 1},
        {"y = 5; ", T::None, "", "Unknown identifier found", 1},
        {"5 = 3; ", T::None, "", "Invalid left hand side parameter for assignment operator", 1},
        {"1;\n) ", T::None, "", "Unexpected token", 2},
        {"1;\n\n, ", T::None, "", "Unexpected ',' found", 3},
        {"VAR 5; ", T::None, "", "Identifier expected", 1},
        {"VAR text; ", T::None, "", "Identifier expected", 1},
        {"VAR Line; ", T::None, "", "Identifier expected", 1},
        {"VAR a, b; ", T::None, "", "Unexpected ',' found", 1},
        {"VAR ", T::None, "", "Identifier expected", 1},
        {"PAGE_WIDTH(); ", T::None, "", "Expected ')' token", 1},
        {"\n\nfoo ", T::None, "", "Unknown identifier found", 3},
        {"TRIM 1 ", T::None, "", "Incorrect amount of arguments for Trim(2) function", 1},
        {"PAGE_WIDTH + PAGEWIDTH ", T::None, "", "No page available for operation", 1},
        {"TRIM(1; 2) ", T::None, "", "Expected ',' or ')' token", 1},
        {"TRIM(1, 2, 3) ", T::None, "", "Incorrect amount of arguments for Trim(2) function", 1},
        {"TRIM() ", T::None, "", "Incorrect amount of arguments for Trim(2) function", 1},
        {"TRIM(1,", T::None, "", "Expected ',' or ')' token", 1},
        {"\"x\ny\" z ", T::None, "", "Unknown identifier found", 2},
        {"\"x\\\ny\" z ", T::None, "", "Unknown identifier found", 1},
        {"TEXT(1, 2, 3, 4) ", T::None, "", "No page available for operation", 1},
        {"LINE(1, 2; ", T::None, "", "No page available for operation", 1},
        {"INCLUDE() ", T::None, "", "Incorrect amount of arguments for Include(1) function", 1},
        {"INCLUDE(\"a\", \"b\") ", T::None, "", "Incorrect amount of arguments for Include(1) function", 1},
        {"INCLUDE(\"nothere.qs\") ", T::None, "", "Unable to open input file 'nothere.qs'", 1},
        {"\r\n\r\nbad ", T::None, "", "Unknown identifier found", 3},
        // Arguments and values read in one look where they are plain, and
        // token by token where they are not: the same values either way.
        {"VAR a = 2; TRIM(\"right\", \"v\" + (a * 3)) ", T::Text, "v6", "", 0},
        {"VAR n; TRIM(n + 1) ", T::Text, "1", "", 0},
        {"VAR n; VAR a = 2; a = n * 2 + a; a ", T::Integer, "4", "", 0},
        {"VAR a = 2; a = \"t\" * 2 + 1; a ", T::Integer, "1", "", 0},
        {"VAR a = 2; a = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11; a ", T::Integer, "66", "", 0},
        {"VAR a = 7;\na\n\n= a\n+\n1\n;\nzz ", T::None, "", "Unknown identifier found", 8},
        {"VAR a = 7; TRIM(a\n\n;\n) ", T::None, "", "Expected ',' or ')' token", 3},
        {"VAR a = 7; TRIM(zz + a, a) ", T::None, "", "Expected ',' or ')' token", 1},
        {"VAR a = 1; TRIM(a, a = 3) + a ", T::Text, "33", "", 0},
        {"VAR a = 1; a = 0099; a + 1 ", T::Integer, "100", "", 0},
        {"VAR a = 1; a = 007; a ", T::Integer, "007", "", 0},
        {"VAR a; a = 2147483647 + 1; a ", T::Integer, "-2147483648", "", 0},
    };
    for (const auto& row : rows) {
        const Outcome outcome = run(row.source);
        EXPECT_EQ(outcome.error, row.error) << row.source;
        EXPECT_EQ(outcome.line, row.line) << row.source;
        // Rows that expect an error must have type None and an empty text, because runWith drops
        // the value then.
        EXPECT_EQ(outcome.type, row.type) << row.source;
        EXPECT_EQ(outcome.text, row.text) << row.source;
    }
}

// Parentheses, call arguments, chained assignments and parentheses after an operator each nest in
// their own way, and each must meet the limit before the stack runs out.
TEST(Evaluate, DeepNestingIsRefusedNotOverflowed) {
    const struct {
        const char* prefix;
        const char* open;
    } rows[] = {{"", "("}, {"", "TRIM("}, {"VAR x; ", "x = "}, {"", "1 + ("}};
    for (const auto& [prefix, open] : rows) {
        std::string source = prefix;
        for (int i = 0; i < 100000; ++i) source += open;
        // The parentheses are never closed, so the depth has to be reported on the way in, before
        // a missing ')' could be noticed.
        const Outcome outcome = run(source + "1 ");
        EXPECT_EQ(outcome.error, "Expression nested too deeply") << open;
    }
    // 990 parentheses and the statement make 991 levels, which must still be evaluated; an error
    // would leave the text empty.
    std::string fine;
    for (int i = 0; i < 990; ++i) fine += "(";
    fine += "1";
    for (int i = 0; i < 990; ++i) fine += ")";
    EXPECT_EQ(run(fine + " ").text, "1");
}

// The statement is level 1 of 1000; each parenthesis and the value after '='
// go one level deeper.
TEST(Evaluate, NestingLimitCountsEveryLevel) {
    // Builds a balanced script with the closing blank it needs: nested("VAR x = ", 2) gives "VAR x
    // = ((1)) ".
    const auto nested = [](const std::string& prefix, int parentheses) {
        return prefix + std::string(static_cast<std::size_t>(parentheses), '(') + "1" +
               std::string(static_cast<std::size_t>(parentheses), ')') + " ";
    };
    // Each pair of rows sits on both sides of the limit. Without a prefix, 1 + 999 levels are
    // allowed and 1 + 1000 are not; with "VAR x = " the value takes a level of its own, so 1 + 1 +
    // 998 is the most.
    const struct {
        const char* prefix;
        int parentheses;
        const char* error;
    } rows[] = {
        {"", 999, ""},
        {"", 1000, "Expression nested too deeply"},
        {"VAR x = ", 998, ""},
        {"VAR x = ", 999, "Expression nested too deeply"},
    };
    // As run compares both ways of reading, they must also count the levels alike.
    for (const auto& row : rows)
        EXPECT_EQ(run(nested(row.prefix, row.parentheses)).error, row.error) << row.prefix << row.parentheses;
}

}  // namespace
