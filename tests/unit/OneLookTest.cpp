#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "compiler/Compiler.h"
#include "script/Evaluator.h"
#include "script/OneLook.h"

namespace {

namespace fs = std::filesystem;

// A compiler reading source, with variables a = 5, bb = 2.5, s = "str",
// c = #336699 and n (no value) declared. A ';' comes first and is taken,
// so that the first bytes of the file are at hand.
class Script {
public:
    explicit Script(const std::string& source) {
        dir_ = fs::temp_directory_path() / ("quorlin-onelook-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const fs::path path = dir_ / "script.qs";
        std::ofstream(path, std::ios::binary) << ";" << source;
        EXPECT_TRUE(compiler.pushFile(path.c_str()));
        compiler.nextToken();
        const auto declare = [&](const char* name, ValueType type, const char* text) {
            const std::uint32_t at = compiler.variables.declare(name);
            if (type != ValueType::None) compiler.variables.assign(at, Value(type, text));
        };
        declare("a", ValueType::Integer, "5");
        declare("bb", ValueType::Real, "2.5");
        declare("s", ValueType::Text, "str");
        declare("c", ValueType::Color, "336699");
        declare("n", ValueType::None, "");
    }
    ~Script() { fs::remove_all(dir_); }

    // What follows the evaluation: the line, the next token, the variable
    // an '=' would assign to now, and the value of a.
    std::string after() {
        const int line = compiler.scanner().line();
        const Token next = compiler.nextToken();
        std::int64_t target = -1;
        if (compiler.statementTokens.hasIdentifier())
            target = compiler.statementTokens.lastVariable() != StatementTokens::noVariable
                         ? compiler.statementTokens.lastVariable()
                         : compiler.variables.find(compiler.statementTokens.lastIdentifier());
        const Value& a = compiler.variables.at(0);
        return "line " + std::to_string(line) + ", next " + std::to_string(static_cast<int>(next.kind)) + " '" +
               std::string(next.text.view()) + "', target " + std::to_string(target) + ", a " +
               std::to_string(static_cast<int>(a.type())) + ":" + std::string(a.text().view());
    }

    Compiler compiler;

private:
    fs::path dir_;
};

std::string shown(const Value& value) {
    return std::to_string(static_cast<int>(value.type())) + ":" + std::string(value.text().view());
}

// Each expression is read in one look or declined, as the row says; one
// read in one look gives the value, line, next token and assignment target
// that evaluating it token by token gives, and the end token it takes is
// the one scanned next.
TEST(OneLook, ReadsPlainExpressionsAsTokenByTokenAndDeclinesTheRest) {
    const struct {
        std::string source;
        bool taken;
    } rows[] = {
        {"a, ", true},
        {"  a + 12 * 1.5 - bb / 2 )  ", true},
        {"s + a + bb + c + \"t, u\" + TRUE + FALSE; ", true},
        {"TRUE;FALSE", true},
        {std::string("1.2.3\0.+ 4 )x", 13), true},  // a NUL byte separates
        {"a\n+\r\n2\n, ", true},
        {"#abc , ", true},
        {"A + Bb, ", true},
        {"0099 + 007 + 0 + 123456789 + 1234567890, ", true},
        {"\"\" + \"x y\", ", true},
        // Where a statement starts, one that assigns a plain expression.
        {"a = a * 2 + bb; ", true},
        {"a\n=\n\"s\" + a, ", true},
        {"Bb = TRUE; ", true},
        {"n = 7) ", true},
        {"a = 1; ", true},
        {"; a, ", true},
        {";\n a = bb * 2; ", true},
        // Anything else is left to the evaluation token by token.
        {"a,", false},  // the end token would be the text's last byte
        {"PAGE_WIDTH, ", false},
        {"TEXTWIDTH(\"x\"), ", false},
        {"(a), ", false},
        {"-1, ", false},
        {"a b, ", false},
        {"12abc, ", false},
        {"a {c} , ", false},
        {"\"e\\n\", ", false},
        {"\"tab\there\", ", false},
        {"\"line\nbreak\", ", false},
        {"\"open, ", false},
        {"a +, ", false},
        {"zz + 1, ", false},      // unknown: reported token by token
        {"n + 1, ", false},       // no value: leaves the '+' waiting
        {"s * 2 + 1, ", false},   // no value between operators
        {"", false},
        {"zz = 1; ", false},      // an unknown target
        {"a = b = 1; ", false},   // a second '='
        {"a = n + 1; ", false},
        {"a = (1); ", false},
        {"text = 1; ", false},    // a keyword
        {"5 = 3; ", false},
        {"a = ; ", false},
        {"TRIM(a); ", false},     // a call
        {"a (1); ", false},
        {"; ; a, ", false},
        {"; TRIM(a); ", false},
    };
    for (const auto& row : rows) {
        Script byTokens(row.source);
        Value expected;
        evaluateTokens(byTokens.compiler, expected);
        const std::string expectedAfter = byTokens.after();

        Script inOneLook(row.source);
        Value result;
        EXPECT_EQ(evaluateInOneLook(inOneLook.compiler, result), row.taken) << row.source;
        if (!row.taken) {
            // Nothing was read: the token by token evaluation starts where it would have.
            evaluateTokens(inOneLook.compiler, result);
        }
        EXPECT_EQ(shown(result), shown(expected)) << row.source;
        EXPECT_EQ(inOneLook.after(), expectedAfter) << row.source;

        if (!row.taken) continue;
        Script takingEnd(row.source);
        TokenKind end = TokenKind::None;
        ASSERT_TRUE(evaluateInOneLook(takingEnd.compiler, result, &end)) << row.source;
        Script scanningEnd(row.source);
        evaluateTokens(scanningEnd.compiler, expected);
        const Token next = scanningEnd.compiler.nextToken();
        EXPECT_EQ(end, next.kind) << row.source;
        EXPECT_EQ(takingEnd.compiler.scanner().line(), scanningEnd.compiler.scanner().line()) << row.source;
    }
}

TEST(OneLook, SwitchedOffOrAfterAnErrorReadsNothing) {
    Script off("a + 1, ");
    off.compiler.evaluation.oneLook = false;
    Value result;
    EXPECT_FALSE(evaluateInOneLook(off.compiler, result));
    Script failed("a + 1, ");
    failed.compiler.reportError("earlier");
    EXPECT_FALSE(evaluateInOneLook(failed.compiler, result));
}

}  // namespace
