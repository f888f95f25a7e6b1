/*
 * Checks the String class through its public interface: number formatting, conversion back to
 * numbers, cutting, trimming, case, comparison, embedded NULs and storage. Most tests build a
 * String, call one operation and compare the outcome with a literal, often from a table of rows.
 * The expected values fix the exact behaviour, including wrapped integers and results for
 * positions past the end, so a change to a row is a change to what callers get. The storage test
 * runs one sequence of copies, moves, swaps and appends for several lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/String.h"

namespace {

// Copies the whole view, so a stray NUL or a wrong length in the result makes the comparison fail
// instead of being hidden as it would be in a C string.
std::string str(const String& s) { return std::string(s.view()); }

// Six significant digits are kept, so 123456789 becomes 1.23457e+008. Plain notation holds from
// 0.0001 up to 100000; 1e-5 and 1e6 already take an exponent, padded to three digits.
TEST(StringFormat, RealsAsPercentGWithThreeDigitExponents) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {12, "12"},          {12.5, "12.5"},         {0.1, "0.1"},           {1e6, "1e+006"},
        {1e-5, "1e-005"},    {123456789, "1.23457e+008"}, {-0.0, "-0"},     {595.2755737304688, "595.276"},
        {841.8897705078125, "841.89"}, {1e100, "1e+100"}, {1.5e-300, "1.5e-300"}, {100000, "100000"},
        {1234567, "1.23457e+006"}, {0.0001, "0.0001"}, {0.00001234, "1.234e-005"},
    };
    for (const auto& row : rows) EXPECT_EQ(str(String(row.value)), row.text) << row.value;
}

TEST(StringFormat, IntegersAsPercentD) {
    EXPECT_EQ(str(String(-42)), "-42");
    EXPECT_EQ(str(String(0)), "0");
    EXPECT_EQ(str(String(2147483647)), "2147483647");
    // Written as a subtraction because 2147483648 does not fit an int: negating that literal would
    // give a wider type and could select another constructor.
    EXPECT_EQ(str(String(-2147483647 - 1)), "-2147483648");
}

// Each digit is added with a weight that grows tenfold, a minus negates the sum so far, a point
// divides it by the weight and starts the weight again, and other characters are skipped. So "1-2"
// goes 2, -2, then 10 - 2 = 8, and "1.2.3" goes 3, 0.3, 2.3, 0.23, 1.23.
TEST(StringConvert, ToRealReadsRightToLeft) {
    const struct {
        const char* text;
        double value;
    } rows[] = {
        {"", 0},      {"12.5", 12.5}, {"-3", -3},   {" 42 ", 42}, {"12pt", 12},   {"1e5", 15},
        {"1-2", 8},   {"--5", 5},     {"1.2.3", 1.23}, {"abc", 0}, {"0.5", 0.5}, {".5", 0.5},
        {"5.", 5},    {"-0.25", -0.25}, {"007", 7},  {"1e+006", 1006},
    };
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(String(row.text).toReal(), row.value) << row.text;
    // The minus negates a sum of zero. The sign needs its own check, since -0.0 and 0 compare
    // equal in the table above.
    EXPECT_TRUE(std::signbit(String("-").toReal()));
}

TEST(StringConvert, ToRealWrapsItsWeightWithoutTrapping) {
    // Ten digits: the tenth digit's weight has wrapped to 1410065408.
    EXPECT_DOUBLE_EQ(String("1000000000").toReal(), 1000000000.0);
    // The leading 1 stands before ten zeros, and 10000000000 - 2 * 4294967296 = 1410065408.
    EXPECT_DOUBLE_EQ(String("10000000000").toReal(), 1410065408.0);
    // 32 digits after a point: the weight wraps to zero and the division is by zero.
    const double v = String("1.11111111111111111111111111111111").toReal();
    // 10 to the power 32 has 2 to the power 32 as a factor, so it is zero in 32 bits. The test
    // accepts infinity or NaN, as long as nothing traps.
    EXPECT_FALSE(std::isfinite(v));
}

// The point is dropped without scaling, so "12.5" gives 125 and "3.0" gives 30. Larger values are
// taken modulo 2^32 and read as signed: 99999999999 - 23 * 4294967296 = 1215752191.
TEST(StringConvert, ToIntSkipsThePointAndWraps) {
    const struct {
        const char* text;
        int value;
    } rows[] = {
        {"12.5", 125}, {"-3", -3}, {"3.0", 30}, {"abc", 0}, {"007", 7}, {"-", 0},
        {"2147483647", 2147483647}, {"2147483648", -2147483647 - 1}, {"4294967296", 0}, {"99999999999", 1215752191},
    };
    for (const auto& row : rows) EXPECT_EQ(String(row.text).toInt(), row.value) << row.text;
}

// A substr that runs past the end gives an empty text and is not shortened to fit. With a count of
// 0xFFFFFFFF, start plus count wraps to 0 in 32 bits, so a bounds check on that sum alone would
// let it through. charAt past the end gives the last character, or NUL for an empty text.
TEST(StringCut, SubstrFindAndRfind) {
    const String abc("abc");
    EXPECT_EQ(str(abc.substr(1, 5)), "");
    EXPECT_EQ(str(abc.substr(3, 0)), "");
    EXPECT_EQ(str(abc.substr(0, 3)), "abc");
    EXPECT_EQ(str(abc.substr(1, 1)), "b");
    EXPECT_EQ(str(abc.substr(1, 0xFFFFFFFFu)), "");
    EXPECT_EQ(String("abcb").find("b"), 1);
    EXPECT_EQ(String("abcb").rfind("b"), 3);
    EXPECT_EQ(abc.find(""), -1);
    EXPECT_EQ(abc.find("abcd"), -1);
    EXPECT_EQ(abc.find("x"), -1);
    EXPECT_EQ(abc.charAt(10), 'c');
    EXPECT_EQ(String().charAt(0), '\0');
}

// Unlike substr, a count that is too large is cut to what remains: 100 from position 1 of "hello"
// covers "ello".
TEST(StringCut, ReplaceClampsToTheEnd) {
    String s("hello");
    s.replace(1, 100, "ey");
    EXPECT_EQ(str(s), "hey");
    s.replace(3, 1, "x");  // start at the length: nothing happens
    EXPECT_EQ(str(s), "hey");
    s.replace(0, 1, "");
    EXPECT_EQ(str(s), "ey");
}

// trimRight leaves the first character in place even when it is a space, so three spaces become
// one, while trimLeft and trim empty the same text. Tabs stay.
TEST(StringTrim, OnlySpacesAndTheFirstCharacterQuirk) {
    const struct {
        const char* text;
        const char* trim;
        const char* left;
        const char* right;
    } rows[] = {
        {"", "", "", ""},
        {"   ", "", "", " "},
        {" ", "", "", " "},
        {" a b ", "a b", "a b ", " a b"},
        {"a\t", "a\t", "a\t", "a\t"},
        {"x", "x", "x", "x"},
        {"  x", "x", "x", "  x"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(str(String(row.text).trim()), row.trim) << '[' << row.text << ']';
        EXPECT_EQ(str(String(row.text).trimLeft()), row.left) << '[' << row.text << ']';
        EXPECT_EQ(str(String(row.text).trimRight()), row.right) << '[' << row.text << ']';
    }
}

// The bytes E9 and C9 are a lower and upper case pair in Windows-1252, yet both stay as they are.
TEST(StringCase, OnlyAsciiLettersChange) {
    EXPECT_EQ(str(String("aZ09_-\xe9").toUpper()), "AZ09_-\xe9");
    EXPECT_EQ(str(String("aZ09_-\xc9").toLower()), "az09_-\xc9");
}

// The first differing byte decides before length does, so "b" sorts after "abc"; a text that is
// the start of another sorts before it. E9 read as a signed byte is -23, below the 97 of 'a'.
TEST(StringCompare, SignedBytesAndLengths) {
    EXPECT_EQ(String::compare("abc", "abd"), -1);
    EXPECT_EQ(String::compare("ab", "abc"), -1);
    EXPECT_EQ(String::compare("b", "abc"), 1);
    EXPECT_EQ(String::compare("abc", "abc"), 0);
    EXPECT_EQ(String::compare("\xe9", "a"), -1);  // bytes above 127 sort first
    EXPECT_TRUE(String("\xe9") < String("a"));
}

TEST(StringNul, LengthOperationsSeeItTextOperationsStopAtIt) {
    // The explicit length of 5 keeps the NUL at index 2 and the "cd" after it. Comparing with a C
    // string stops at that NUL, while comparing two Strings sees the lengths 5 and 2.
    const String withNul = String::fromBytes("ab\0cd", 5);
    EXPECT_EQ(withNul.length(), 5u);
    EXPECT_EQ(str(withNul + "x"), "ab");
    EXPECT_EQ(str(String("x") + withNul), "xab");
    EXPECT_EQ(str(withNul.substr(1, 3)), "b");
    EXPECT_EQ(withNul.find("cd"), 3);
    EXPECT_TRUE(withNul == "ab");
    EXPECT_FALSE(withNul == String("ab"));
    EXPECT_EQ(str(withNul.toUpper()), std::string("AB\0CD", 5));
}

// Texts move between the object's own bytes and the heap at 23/24 bytes:
// every way of making, copying, moving and growing one keeps its bytes and
// its closing NUL on both sides of that line.
TEST(StringStorage, ShortAndLongTextsCopyMoveAndGrow) {
    for (const std::size_t n : {0u, 1u, 22u, 23u, 24u, 25u, 100u, 5000u}) {
        std::string bytes(n, 'x');
        // A running alphabet rather than one repeated letter, so that shifted or misplaced bytes
        // show up.
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('a' + i % 26);
        const String original = String::fromBytes(bytes.data(), n);
        ASSERT_EQ(str(original), bytes);
        EXPECT_EQ(original.c_str()[n], '\0');

        String copy(original);
        String moved(std::move(copy));
        EXPECT_EQ(str(moved), bytes) << n;
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
        EXPECT_EQ(copy.c_str()[0], '\0');

        // These 50 bytes are longer than the originals of up to 25 bytes and shorter than those of
        // 100 and 5000, so the assignment below both shrinks and grows the text.
        String assigned = "a longer text than twenty-three bytes, on the heap";
        assigned = original;  // into heap storage, reused when it is large enough
        EXPECT_EQ(str(assigned), bytes) << n;
        String small = "s";
        small = original;  // into the object's own bytes, or onto the heap
        EXPECT_EQ(str(small), bytes) << n;
        small = small;  // NOLINT(clang-diagnostic-self-assign-overloaded): self-assignment keeps the text
        EXPECT_EQ(str(small), bytes) << n;
        small = std::move(assigned);
        EXPECT_EQ(str(small), bytes) << n;

        // Swapping exchanges texts whatever storage each holds.
        for (const char* other : {"", "t", "a longer text than twenty-three bytes, on the heap"}) {
            String mine = original;
            String theirs = other;
            mine.swap(theirs);
            EXPECT_EQ(str(mine), other) << n;
            EXPECT_EQ(str(theirs), bytes) << n;
            EXPECT_EQ(theirs.c_str()[n], '\0');
            theirs = mine;  // a copy into storage that came from the other side
            EXPECT_EQ(str(theirs), other) << n;
        }

        String grown = original;
        std::string expected = bytes;
        // Thirty single appends take the lengths 0, 1, 22 and 23 across the storage limit one byte
        // at a time, with the bytes and closing NUL checked at each step.
        for (int i = 0; i < 30; ++i) {
            grown.append(static_cast<char>('0' + i % 10));
            expected += static_cast<char>('0' + i % 10);
            ASSERT_EQ(str(grown), expected) << n << " + " << i;
            ASSERT_EQ(grown.c_str()[grown.length()], '\0');
        }
        EXPECT_EQ(str(original + grown), bytes + expected) << n;
        String replaced = original;
        replaced.replace(0, 1, grown);
        // For n = 0 the start equals the length, so replace does nothing and the text stays empty.
        EXPECT_EQ(str(replaced), n ? expected + bytes.substr(1) : "") << n;
        String fromOwnText = grown;
        // The source lies in the storage being assigned to, so that storage must not be released
        // or overwritten before the bytes are taken from it.
        fromOwnText = fromOwnText.c_str() + 1;  // a C text inside the text itself
        EXPECT_EQ(str(fromOwnText), expected.substr(1)) << n;
    }
}

}  // namespace
