/*
 * Feeds short texts to Scanner and checks the kinds and texts of tokens, the line count and the
 * trace on standard output. Besides plain scanning it covers two ways of looking ahead: peekKind,
 * which leaves the token to be scanned, and bytesAtHand with advance, by which a reader takes
 * bytes itself and then hands the position back. Peeking and hasMoreInput stop short of the last
 * byte, which scanning still reaches. The last tests but two check keywordKind against the table
 * of keyword spellings.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/Console.h"
#include "script/Scanner.h"

namespace {

using K = TokenKind;

// Holds its own copy of the text, so a list of these does not depend on the scanner or its tokens.
// The defaulted comparison lets whole lists be compared at once.
struct Scanned {
    K kind;
    std::string text;
    bool operator==(const Scanned&) const = default;
};

// Lets a failed comparison print tokens readably; the kind appears as its number.
std::ostream& operator<<(std::ostream& out, const Scanned& t) {
    return out << '{' << static_cast<int>(t.kind) << ", \"" << t.text << "\"}";
}

Token next(Scanner& scanner) {
    Token token;
    scanner.scanToken(token);
    return token;
}

// May be called again on a scanner already in use, which then starts on the new text.
void start(Scanner& scanner, const std::string& source) {
    scanner.init(source.data(), static_cast<std::uint32_t>(source.size()), &Console::standard());
}

// Every token up to and including the first EndOfInput.
std::vector<Scanned> scanAll(const std::string& source) {
    Scanner scanner;
    start(scanner, source);
    std::vector<Scanned> tokens;
    for (;;) {
        const Token t = next(scanner);
        tokens.push_back({t.kind, std::string(t.text.view())});
        if (t.kind == K::EndOfInput) return tokens;
    }
}

TEST(Scanner, TokenKindsAndTexts) {
    // Punctuation has an empty text, and keywords keep the spelling of the source. A number takes
    // digits and dots, so "1.2.3" is one real, but a leading dot is skipped and ".5" gives the
    // integer 5. A colour ends at the first character that is no hex digit: "#FF00GG" leaves "GG"
    // as an identifier. Comments nest. In strings, raw tabs and line ends are dropped, and so is a
    // backslash before a line end; an escape with no meaning gives its own character, as do fewer
    // than three digits. An open string or comment ends with the text.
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
    // The scanner prints each decimal escape it decodes, so the output is captured and checked at
    // the end.
    testing::internal::CaptureStdout();
    // The digits are decimal: 065 is 65, "A", and 200 is the byte 0xC8.
    EXPECT_EQ(scanAll("\"\\065\\200\""), (std::vector<Scanned>{{K::StringLiteral, "A\xc8"}, {K::EndOfInput, ""}}));
    // The text stops at the zero byte, but scanning goes on to the closing quote, so "x" is the
    // next token.
    EXPECT_EQ(scanAll("\"ab\\000cd\" x"),
              (std::vector<Scanned>{{K::StringLiteral, "ab"}, {K::Identifier, "x"}, {K::EndOfInput, ""}}));
    // 256 does not fit a byte and wraps to 0, which ends the text at once.
    EXPECT_EQ(scanAll("\"\\256\""), (std::vector<Scanned>{{K::StringLiteral, ""}, {K::EndOfInput, ""}}));
    // Each escape prints two line feeds, its value and another line feed. The value is that of a
    // signed char, so 200 shows as 200 - 256 = -56.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n65\n\n\n-56\n\n\n0\n\n\n0\n");
}

TEST(Scanner, CountsLineFeedsBetweenInsideLiteralsAndInComments) {
    const std::string source = "a\r\nb \"x\ny\" {c\n{d}\n} e \"\\\n\" f";
    Scanner scanner;
    start(scanner, source);
    std::vector<int> lines;
    for (Token t = next(scanner); t.kind != K::EndOfInput; t = next(scanner)) lines.push_back(scanner.line());
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5, 5, 5}));
}

TEST(Scanner, PeekTakesNothingAndSeesNothingInTheLastByte) {
    const std::string source = "ab\n );";
    Scanner scanner;
    start(scanner, source);
    EXPECT_TRUE(scanner.hasMoreInput());
    EXPECT_EQ(scanner.peekKind(), K::Identifier);
    EXPECT_EQ(scanner.peekKind(), K::Identifier);  // peeked again: still there
    const Token word = next(scanner);
    EXPECT_EQ(word.kind, K::Identifier);
    EXPECT_EQ(std::string(word.text.view()), "ab");
    EXPECT_EQ(scanner.peekKind(), K::CloseParen);  // a space before the last two bytes
    EXPECT_EQ(scanner.line(), 1);                  // a peek counts no line feed yet
    EXPECT_EQ(next(scanner).kind, K::CloseParen);
    EXPECT_EQ(scanner.line(), 2);
    // Only ";" is left, and one byte is not enough for hasMoreInput or a peek.
    EXPECT_FALSE(scanner.hasMoreInput());
    EXPECT_EQ(scanner.peekKind(), K::EndOfInput);
    EXPECT_EQ(next(scanner).kind, K::Semicolon);  // only scanning itself reaches the last byte
}

TEST(Scanner, PeekingAnEscapeTracesItTwice) {
    // The space at the end keeps the closing quote off the last byte, which a peek does not take
    // in.
    const std::string source = "\"\\065\" ";
    Scanner scanner;
    start(scanner, source);
    testing::internal::CaptureStdout();
    // A peek decodes the literal in full, trace included, and scanning it afterwards does so
    // again.
    scanner.peekKind();
    next(scanner);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n65\n\n\n65\n");
}

TEST(Scanner, HasMoreInputNeedsTwoUnreadBytes) {
    Scanner scanner;
    start(scanner, "x");
    EXPECT_FALSE(scanner.hasMoreInput());
    start(scanner, "");
    EXPECT_FALSE(scanner.hasMoreInput());
    EXPECT_EQ(next(scanner).kind, K::EndOfInput);
    // The end can be scanned again and again with the same result.
    EXPECT_EQ(next(scanner).kind, K::EndOfInput);
}

TEST(Token, KeywordKindIgnoresCaseOfLettersOnly) {
    EXPECT_EQ(keywordKind("setStrokeColor"), K::SetStrokeColor);
    EXPECT_EQ(keywordKind("SETSTROKECOLORS"), K::Identifier);
    EXPECT_EQ(keywordKind("page_Centre"), K::PageCentreConstant);
    EXPECT_EQ(keywordKind(""), K::Identifier);
    // Every keyword in lower case is found; changing any one of its bytes,
    // or adding one, makes it an identifier.
    for (std::size_t i = 0; i < keywordSpellings.size(); ++i) {
        // The spellings must stand in the order of the kinds, beginning at firstKeywordKind; a
        // keyword added to one list belongs at the same place in the other.
        const auto kind = static_cast<K>(firstKeywordKind + static_cast<int>(i));
        std::string word(keywordSpellings[i]);
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(keywordKind(word.c_str(), static_cast<std::uint32_t>(word.size())), kind) << word;
        EXPECT_EQ(keywordKind((word + "s").c_str(), static_cast<std::uint32_t>(word.size() + 1)),
                  K::Identifier);
        for (std::size_t at = 0; at < word.size(); ++at) {
            std::string changed = word;
            // Works as long as no spelling has a 9 at this place, since the word would then be
            // unchanged.
            changed[at] = '9';
            EXPECT_EQ(keywordKind(changed.c_str(), static_cast<std::uint32_t>(changed.size())),
                      K::Identifier)
                << changed;
        }
    }
}

// What a reader that takes several tokens in one look may read: the bytes
// at hand from the next one on, a token ending before the limit (so that
// two bytes of the text are left after it), nothing while a token is
// peeked, unless it is punctuation found right at the position.
TEST(Scanner, BytesAtHandLeaveTheLastByteAndAPeekedTokenAlone) {
    // "ab, cd" has 6 bytes, and the token limit lies one before their end, at 5. Scanning "ab"
    // leaves 4 and 3. Peeking the "," changes nothing, as the bytes still begin with it. After a
    // space, or with a word peeked, both are 0. A text of one byte also offers nothing.
    const struct {
        std::string source;
        int scanned;          // tokens scanned first
        bool peek;            // and one more peeked
        std::size_t atHand;   // bytes from next to end
        std::size_t limit;    // bytes from next to the token limit
    } rows[] = {
        {"ab, cd", 0, false, 6, 5},
        {"ab, cd", 1, false, 4, 3},
        {"ab, cd", 2, false, 3, 2},
        {"ab, cd", 1, true, 4, 3},   // the ',' peeked right at the position
        {"ab , cd", 1, true, 0, 0},  // after a space
        {"ab, cd", 0, true, 0, 0},   // a word peeked
        {"ab", 0, false, 2, 1},
        {"a", 0, false, 0, 0},
        {"", 0, false, 0, 0},
    };
    for (const auto& row : rows) {
        Scanner scanner;
        start(scanner, row.source);
        for (int i = 0; i < row.scanned; ++i) next(scanner);
        if (row.peek) scanner.peekKind();
        const Scanner::BytesAtHand bytes = scanner.bytesAtHand();
        EXPECT_EQ(static_cast<std::size_t>(bytes.end - bytes.next), row.atHand) << row.source << row.scanned;
        EXPECT_EQ(static_cast<std::size_t>(bytes.tokenLimit - bytes.next), row.limit) << row.source << row.scanned;
        // A zero byte stands at the end even when no bytes are offered, so a reader may look at it
        // without checking first.
        EXPECT_EQ(*bytes.end, '\0');
    }
}

// A script file is read in chunks as scanning goes: the bytes at hand end
// where the chunk read so far ends, and advancing over them reads on from there.
TEST(Scanner, AdvancingOverBytesAtHandGoesOnAsScanningWould) {
    const std::string source = "a +\n 1\n, b c";
    Scanner scanner;
    start(scanner, source);
    const Scanner::BytesAtHand bytes = scanner.bytesAtHand();
    scanner.advance(bytes.next + 6, 1);  // over "a +\n 1"
    EXPECT_EQ(scanner.line(), 2);
    EXPECT_EQ(next(scanner).kind, K::Comma);
    EXPECT_EQ(scanner.line(), 3);
    EXPECT_EQ(std::string(next(scanner).text.view()), "b");
    EXPECT_EQ(std::string(next(scanner).text.view()), "c");
}

}  // namespace
