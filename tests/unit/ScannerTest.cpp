#include <gtest/gtest.h>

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
}

}  // namespace
