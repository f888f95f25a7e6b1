#include <gtest/gtest.h>

#include <string>

#include "pdf/TextEncoding.h"

namespace {

std::string convert(const std::string& in) {
    return std::string(utf8ToWinAnsi(String::fromBytes(in.data(), in.size())).view());
}

TEST(WinAnsi, Utf8SequencesBecomeWindows1252Bytes) {
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"plain ASCII", "plain ASCII"},
        {"caf\xc3\xa9", "caf\xe9"},                      // é
        {"\xe2\x82\xac", "\x80"},                        // €
        {"\xe2\x80\x9e\xe2\x80\x9c", "\x84\x93"},        // „ “
        {"\xe2\x80\x93\xe2\x80\x94", "\x96\x97"},        // – —
        {"\xe2\x84\xa2\xc5\xb8", "\x99\x9f"},            // ™ Ÿ
        {"\xc2\xa0\xc3\xbf", "\xa0\xff"},                // no-break space, ÿ
        {"\xe4\xb8\xad", "?"},                           // a CJK ideograph
        {"\xf0\x9f\x98\x80", "?"},                       // an emoji
        {"\xc2\x81", "?"},                               // a C1 control Windows-1252 lacks
        {"caf\xe9", "caf\xe9"},                          // Windows-1252 text passes unchanged
        {"\xc3", "\xc3"},                                // a lone lead byte
        {"\xe2\x82", "\xe2\x82"},                        // a cut sequence
        {"\xc0\xaf", "\xc0\xaf"},                        // an overlong form
        {"\xed\xa0\x80", "\xed\xa0\x80"},                // a surrogate
        {"\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},        // past U+10FFFF
        {std::string("a\0\xc3\xa9", 4), std::string("a\0\xe9", 3)},
    };
    for (const auto& row : rows) EXPECT_EQ(convert(row.in), row.out) << row.in;
}

TEST(WinAnsi, CharacterLengthOfWellFormedSequencesOnly) {
    EXPECT_EQ(characterLength("a", 1), 1u);
    EXPECT_EQ(characterLength("\xc3\xa9", 2), 2u);
    EXPECT_EQ(characterLength("\xc3\xa9", 1), 1u);
    EXPECT_EQ(characterLength("\xe2\x82\xac", 3), 3u);
    EXPECT_EQ(characterLength("\xf0\x9f\x98\x80", 4), 4u);
    EXPECT_EQ(characterLength("\x80", 1), 1u);
    EXPECT_EQ(characterLength("", 0), 0u);
}

}  // namespace
