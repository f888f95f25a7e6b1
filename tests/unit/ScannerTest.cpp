#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "script/Scanner.h"

namespace {

using K = TokenKind;

struct Scanned {
    K kind;
    std::string text;
    bool operator==(const Scanned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scanned& t) {
    return out << '{' << static_cast<int>(t.kind) << ", \"" << t.text << "\"}";
}

// Every token up to and including the first EndOfInput.
std::vector<Scanned> scanAll(const std::string& source) {
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    std::vector<Scanned> tokens;
    for (;;) {
        const Token t = scanner.scanToken();
        tokens.push_back({t.kind, std::string(t.text.view())});
        if (t.kind == K::EndOfInput) return tokens;
    }
}

TEST(Scanner, TokenKindsAndTexts) {
    const struct {
        std::string source;
        std::vector<Scanned> tokens;
    } rows[] = {
        {"", {{K::EndOfInput, ""}}},
        {"Text text TEXT", {{K::Text, "Text"}, {K::Text, "text"}, {K::Text, "TEXT"}, {K::EndOfInput, ""}}},
        {"VAR1 _x", {{K::Identifier, "VAR1"}, {K::Identifier, "_x"}, {K::EndOfInput, ""}}},
        {"PAGE_WIDTH PageWidth", {{K::PageWidthConstant, "PAGE_WIDTH"}, {K::PageWidth, "PageWidth"}, {K::EndOfInput, ""}}},
        {"12ab", {{K::IntegerLiteral, "12"}, {K::Identifier, "ab"}, {K::EndOfInput, ""}}},
        {"-3", {{K::Minus, ""}, {K::IntegerLiteral, "3"}, {K::EndOfInput, ""}}},
        {"1.5 5. .5", {{K::RealLiteral, "1.5"}, {K::RealLiteral, "5."}, {K::IntegerLiteral, "5"}, {K::EndOfInput, ""}}},
        {"1.2.3 1e5", {{K::RealLiteral, "1.2.3"}, {K::IntegerLiteral, "1"}, {K::Identifier, "e5"}, {K::EndOfInput, ""}}},
        {"#FF00GG #", {{K::ColorLiteral, "FF00"}, {K::Identifier, "GG"}, {K::ColorLiteral, ""}, {K::EndOfInput, ""}}},
        {",;()+-*/=",
         {{K::Comma, ""}, {K::Semicolon, ""}, {K::OpenParen, ""}, {K::CloseParen, ""}, {K::Plus, ""}, {K::Minus, ""},
          {K::Star, ""}, {K::Slash, ""}, {K::Equals, ""}, {K::EndOfInput, ""}}},
        {"} . @ \x80 \t\r\n x", {{K::Identifier, "x"}, {K::EndOfInput, ""}}},
        {"{a {b} c} TEXT", {{K::Text, "TEXT"}, {K::EndOfInput, ""}}},
        {"\"a\tb\rc\nd\"", {{K::StringLiteral, "abcd"}, {K::EndOfInput, ""}}},
        {"\"q\\\"b\\\\n\\n\\t\\x\\r\"", {{K::StringLiteral, "q\"b\\n\n\txr"}, {K::EndOfInput, ""}}},
        {"\"\\65 \\6\"", {{K::StringLiteral, "65 6"}, {K::EndOfInput, ""}}},
        {"\"a\\\nb\\\r\nc\"", {{K::StringLiteral, "abc"}, {K::EndOfInput, ""}}},
        {"\"unterminated", {{K::StringLiteral, "unterminated"}, {K::EndOfInput, ""}}},
        {"\"ends in a backslash\\", {{K::StringLiteral, "ends in a backslash"}, {K::EndOfInput, ""}}},
        {"{ never closed TEXT", {{K::EndOfInput, ""}}},
        {"TRUE FALSE LoadFont setfont setlinestyle line rectangle circle newpage page_height page_centre var",
         {{K::True, "TRUE"}, {K::False, "FALSE"}, {K::LoadFont, "LoadFont"}, {K::SetFont, "setfont"},
          {K::SetLineStyle, "setlinestyle"}, {K::Line, "line"}, {K::Rectangle, "rectangle"}, {K::Circle, "circle"},
          {K::NewPage, "newpage"}, {K::PageHeightConstant, "page_height"}, {K::PageCentreConstant, "page_centre"},
          {K::Var, "var"}, {K::EndOfInput, ""}}},
        {"picture setcolor setfillcolor setstrokecolor textwidth paragraph pageheight trim textclip include",
         {{K::Picture, "picture"}, {K::SetColor, "setcolor"}, {K::SetFillColor, "setfillcolor"},
          {K::SetStrokeColor, "setstrokecolor"}, {K::TextWidth, "textwidth"}, {K::Paragraph, "paragraph"},
          {K::PageHeight, "pageheight"}, {K::Trim, "trim"}, {K::TextClip, "textclip"}, {K::Include, "include"},
          {K::EndOfInput, ""}}},
    };
    for (const auto& row : rows) EXPECT_EQ(scanAll(row.source), row.tokens) << row.source;
}

TEST(Scanner, DecimalEscapesGiveBytesAndNulEndsTheText) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(scanAll("\"\\065\\200\""), (std::vector<Scanned>{{K::StringLiteral, "A\xc8"}, {K::EndOfInput, ""}}));
    EXPECT_EQ(scanAll("\"ab\\000cd\" x"),
              (std::vector<Scanned>{{K::StringLiteral, "ab"}, {K::Identifier, "x"}, {K::EndOfInput, ""}}));
    EXPECT_EQ(scanAll("\"\\256\""), (std::vector<Scanned>{{K::StringLiteral, ""}, {K::EndOfInput, ""}}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n65\n\n\n-56\n\n\n0\n\n\n0\n");
}

TEST(Scanner, CountsLineFeedsBetweenInsideLiteralsAndInComments) {
    const std::string source = "a\r\nb \"x\ny\" {c\n{d}\n} e \"\\\n\" f";
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    std::vector<int> lines;
    for (Token t = scanner.scanToken(); t.kind != K::EndOfInput; t = scanner.scanToken()) lines.push_back(scanner.line());
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5, 5, 5}));
}

TEST(Scanner, PeekTakesNothingAndSeesNothingInTheLastByte) {
    const std::string source = "ab );";
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    EXPECT_TRUE(scanner.hasMoreInput());
    EXPECT_EQ(scanner.peekToken().kind, K::Identifier);
    EXPECT_EQ(scanner.scanToken().kind, K::Identifier);
    EXPECT_EQ(scanner.peekToken().kind, K::CloseParen);  // a space before the last two bytes
    EXPECT_EQ(scanner.scanToken().kind, K::CloseParen);
    EXPECT_FALSE(scanner.hasMoreInput());
    const Token peeked = scanner.peekToken();
    EXPECT_EQ(peeked.kind, K::EndOfInput);
    EXPECT_EQ(std::string(peeked.text.view()), "0");
    EXPECT_EQ(scanner.scanToken().kind, K::Semicolon);  // only scanToken itself reaches the last byte
}

TEST(Scanner, PeekingAnEscapeTracesItTwice) {
    const std::string source = "\"\\065\" ";
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    testing::internal::CaptureStdout();
    scanner.peekToken();
    scanner.scanToken();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n65\n\n\n65\n");
}

TEST(Scanner, HasMoreInputNeedsTwoUnreadBytes) {
    Scanner scanner;
    scanner.init("x", 1);
    EXPECT_FALSE(scanner.hasMoreInput());
    scanner.init("", 0);
    EXPECT_FALSE(scanner.hasMoreInput());
    EXPECT_EQ(scanner.scanToken().kind, K::EndOfInput);
    EXPECT_EQ(scanner.scanToken().kind, K::EndOfInput);
}

TEST(Scanner, KeywordKindIgnoresCaseOfLettersOnly) {
    EXPECT_EQ(Scanner::keywordKind("setStrokeColor"), K::SetStrokeColor);
    EXPECT_EQ(Scanner::keywordKind("SETSTROKECOLORS"), K::Identifier);
    EXPECT_EQ(Scanner::keywordKind("page_Centre"), K::PageCentreConstant);
    EXPECT_EQ(Scanner::keywordKind(""), K::Identifier);
    // Every keyword in lower case is found; changing any one of its bytes,
    // or adding one, makes it an identifier.
    for (std::size_t i = 0; i < keywordSpellings.size(); ++i) {
        const auto kind = static_cast<K>(firstKeywordKind + static_cast<int>(i));
        std::string word(keywordSpellings[i]);
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(Scanner::keywordKind(word.c_str(), static_cast<std::uint32_t>(word.size())), kind) << word;
        EXPECT_EQ(Scanner::keywordKind((word + "s").c_str(), static_cast<std::uint32_t>(word.size() + 1)),
                  K::Identifier);
        for (std::size_t at = 0; at < word.size(); ++at) {
            std::string changed = word;
            changed[at] = '9';
            EXPECT_EQ(Scanner::keywordKind(changed.c_str(), static_cast<std::uint32_t>(changed.size())),
                      K::Identifier)
                << changed;
        }
    }
}

// What readPlain reads: the operands' kinds and texts, the operators, the
// end token and the line feeds; "" when what follows is no plain expression.
std::string readPlain(const std::string& source) {
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    Scanner::PlainExpression e;
    if (!scanner.readPlain(e)) return "";
    std::string read;
    for (std::uint32_t i = 0; i < e.count; ++i) {
        if (i) read += "op" + std::to_string(static_cast<int>(e.operators[i - 1])) + " ";
        read += std::to_string(static_cast<int>(e.operands[i].kind)) + ":" +
                std::string(e.operands[i].text, e.operands[i].length) + " ";
    }
    return read + "end" + std::to_string(static_cast<int>(e.end)) + " lines " + std::to_string(e.linesBeforeEnd) +
           "/" + std::to_string(e.lines);
}

TEST(Scanner, ReadsPlainExpressionsAndNothingElse) {
    const struct {
        std::string source;
        std::string read;
    } rows[] = {
        {"a, ", "5:a end6 lines 0/0"},
        {"  x1 + 12 * 1.5 - #abC / \"s, t\" )  ", "5:x1 op10 2:12 op12 3:1.5 op11 4:abC op13 1:s, t end9 lines 0/0"},
        {"TRUE;FALSE", "100:TRUE end7 lines 0/0"},
        {std::string("1.2.3\0.+ # )x", 13), "3:1.2.3 op10 4: end9 lines 0/0"},  // a NUL separates
        {"a\n+\r\n2\n, ", "5:a op10 2:2 end6 lines 2/3"},
        {"a ,", "5:a end6 lines 0/0"},
        {"1+2+3+4+5+6+7+8, ", "2:1 op10 2:2 op10 2:3 op10 2:4 op10 2:5 op10 2:6 op10 2:7 op10 2:8 end6 lines 0/0"},
        // Anything else is left to the token-by-token evaluation.
        {"a,", ""},                    // the end token would be the text's last byte
        {"1+2+3+4+5+6+7+8+9, ", ""},   // more operands than it reads
        {"a = 1; ", ""},
        {"PAGE_WIDTH, ", ""},
        {"TEXTWIDTH(\"x\"), ", ""},
        {"(a), ", ""},
        {"-1, ", ""},
        {"a b, ", ""},
        {"12abc, ", ""},
        {"a {c} , ", ""},
        {"\"e\\n\", ", ""},
        {"\"tab\there\", ", ""},
        {"\"open, ", ""},
        {"a +, ", ""},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(readPlain(row.source), row.read) << row.source;
}

// What readGrouped reads: its items (kind, and text for operands), the end
// token and the deepest group; "" when it reads nothing.
std::string readGrouped(const std::string& source) {
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    Scanner::PlainExpression plain;
    Scanner::GroupedExpression e;
    if (scanner.readPlain(plain) || !plain.stoppedAtGroup || !scanner.readGrouped(e)) return "";
    std::string read;
    for (std::uint32_t i = 0; i < e.count; ++i) {
        const int kind = static_cast<int>(e.items[i].kind);
        read += std::to_string(kind);
        if (kind <= static_cast<int>(TokenKind::Identifier) || kind == static_cast<int>(TokenKind::True))
            read += ":" + std::string(e.items[i].text, e.items[i].length);
        read += " ";
    }
    return read + "end" + std::to_string(static_cast<int>(e.end)) + " depth " + std::to_string(e.groupDepth);
}

TEST(Scanner, ReadsGroupedExpressionsWhereThePlainReadingStopsAtAGroup) {
    const struct {
        std::string source;
        std::string read;
    } rows[] = {
        {"(a), ", "8 5:a 9 end6 depth 1"},
        {"a - (b + 1) * 2; ", "5:a 11 8 5:b 10 2:1 9 12 2:2 end7 depth 1"},
        {"((((TRUE)))) ) ", "8 8 8 8 100:TRUE 9 9 9 9 end9 depth 4"},
        {"(((((1))))), ", ""},  // deeper than it reads
        {"(a, b) ", ""},        // a group must close before the end
        {"(a; ", ""},
        {"() , ", ""},
        {"(a) (b), ", ""},
        {"-(a), ", ""},         // a '(' must stand where an operand goes
        {"a + b, ", ""},        // plain: no group to read
        {"(a),", ""},           // the end token would be the text's last byte
    };
    for (const auto& row : rows) EXPECT_EQ(readGrouped(row.source), row.read) << row.source;
}

TEST(Scanner, TakingAPlainExpressionLeavesTheScannerAsTokensWould) {
    const std::string source = "a +\n 1\n, b";
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    Scanner::PlainExpression e;
    ASSERT_TRUE(scanner.readPlain(e));
    scanner.takePlainLeavingEnd(e);
    EXPECT_EQ(scanner.line(), 2);  // the line of the end token's peek
    EXPECT_EQ(scanner.peekKind(), K::Comma);
    EXPECT_EQ(scanner.scanToken().kind, K::Comma);
    EXPECT_EQ(scanner.line(), 3);
    EXPECT_EQ(scanner.scanToken().text.view(), "b");

    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    ASSERT_TRUE(scanner.readPlain(e));
    scanner.takePlain(e);
    EXPECT_EQ(scanner.line(), 3);
    EXPECT_EQ(scanner.scanToken().text.view(), "b");

    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    EXPECT_EQ(scanner.peekKind(), K::Identifier);
    EXPECT_FALSE(scanner.readPlain(e));  // a peeked token is taken first
    EXPECT_FALSE(scanner.takePunctuation('a'));
}

// What readStatementHead reads after the ';' that starts the source, left
// peeked as an evaluation leaves it: the word's kind and text and the line
// feeds before it; "" when it reads nothing.
std::string readHead(const std::string& source) {
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    Token token;
    if (scanner.scanUnlessPassEnds(token)) return "not left";
    Scanner::StatementHead head;
    if (!scanner.readStatementHead(head)) return "";
    return std::to_string(static_cast<int>(head.kind)) + ":" + std::string(head.word, head.length) + " lines " +
           std::to_string(head.lines);
}

TEST(Scanner, ReadsAStatementHeadAfterALeftSemicolon) {
    const struct {
        std::string source;
        std::string read;
    } rows[] = {
        {"; LINE(1, 2)", "106:LINE lines 0"},
        {";\n\n  total = 1;", "5:total lines 2"},
        {";line_2 ", "5:line_2 lines 0"},
        {"; Var x;", "113:Var lines 0"},
        // Anything else is taken a token at a time.
        {"; {note} LINE(1)", ""},  // a comment first
        {"; 12", ""},
        {"; (a)", ""},
        {"; \"s\"", ""},
        {"; a", ""},    // the word runs to the end of the text
        {";  ", ""},    // too little left after the ';'
        {", a = 1", ""},  // only a ';' starts a statement
    };
    for (const auto& row : rows) EXPECT_EQ(readHead(row.source), row.read) << row.source;
}

TEST(Scanner, TakingAStatementHeadAndPunctuationLeavesTheScannerAsTokensWould) {
    const std::string source = ";\n total\n=\n 1; x (2)";
    Scanner scanner;
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()));
    Token token;
    ASSERT_FALSE(scanner.scanUnlessPassEnds(token));
    Scanner::StatementHead head;
    ASSERT_TRUE(scanner.readStatementHead(head));
    scanner.takeStatementHead(head);
    EXPECT_EQ(scanner.line(), 2);
    EXPECT_FALSE(scanner.takePunctuation('('));  // the next token is another
    EXPECT_TRUE(scanner.takePunctuation('='));   // after a line feed
    EXPECT_EQ(scanner.line(), 3);
    EXPECT_EQ(scanner.scanToken().text.view(), "1");
    EXPECT_EQ(scanner.line(), 4);
    EXPECT_EQ(scanner.scanToken().kind, K::Semicolon);
    EXPECT_EQ(scanner.scanToken().text.view(), "x");
    EXPECT_TRUE(scanner.takePunctuation('('));  // after one space
    EXPECT_EQ(scanner.scanToken().text.view(), "2");
}

}  // namespace
