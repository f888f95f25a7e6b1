/*
 * Checks four parts of the compiler one at a time, without running a script: the byte buffer, path
 * text, the variable table and the source file. The first three are tested purely in memory. The
 * source file tests write files to the temporary directory, load them and remove them at the end;
 * the process id in the names keeps test processes that run side by side apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/ByteBuffer.h"
#include "compiler/Path.h"
#include "compiler/SourceFile.h"
#include "script/VariableTable.h"

namespace {

namespace fs = std::filesystem;

TEST(ByteBuffer, GrowsInWholeStepsAndGeometrically) {
    ByteBuffer buffer(1024);
    buffer.push('a');
    EXPECT_EQ(buffer.capacity(), 1024u);
    for (int i = 1; i < 1024; ++i) buffer.push('b');
    EXPECT_EQ(buffer.capacity(), 1024u);
    // The buffer grows when a push finds it full, not when it becomes full: byte 1024 still fits,
    // and byte 1025 brings the second step.
    buffer.push('c');
    EXPECT_EQ(buffer.capacity(), 2048u);
    std::uint32_t reallocations = 0;
    std::uint32_t capacity = buffer.capacity();
    for (int i = 0; i < 10'000'000; ++i) {
        buffer.push('d');
        if (buffer.capacity() != capacity) {
            ++reallocations;
            capacity = buffer.capacity();
            EXPECT_EQ(capacity % 1024u, 0u);
        }
    }
    EXPECT_LT(reallocations, 20u);
    buffer.append("xyz");
    EXPECT_EQ(buffer.length(), 1025u + 10'000'000u + 3u);
    buffer.clear();
    // clear gives up the storage, not just the contents, but keeps the growth step.
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(buffer.bytes(), nullptr);
    EXPECT_EQ(buffer.growthStep(), 1024u);
}

// Just one trailing separator goes, so "/usr/share//" keeps a slash.
TEST(Path, NormalisesSeparatorsAndOneTrailingSlash) {
    const struct {
        const char* in;
        const char* out;
        bool absolute;
    } rows[] = {
        {"", "", false},
        {"a/b/", "a/b", false},
        {"a\\b\\", "a/b", false},
        {"C:\\tools\\", "C:/tools", true},
        {"C:\\", "C:", true},
        {"/usr/share//", "/usr/share/", true},
        {"rel", "rel", false},
    };
    for (const auto& row : rows) {
        const Path path{String(row.in)};
        EXPECT_EQ(std::string(path.text().view()), row.out) << row.in;
        // "C:\" is shortened to "C:" and must still count as absolute.
        EXPECT_EQ(path.isAbsolute(), row.absolute) << row.in;
    }
}

TEST(VariableTable, CaseInsensitiveNamesKeepTheFirstSpelling) {
    VariableTable table;
    EXPECT_FALSE(table.exists("x"));
    EXPECT_EQ(table.add("Total", ValueType::None, ""), 0u);
    EXPECT_EQ(table.add("y", ValueType::Integer, "2"), 1u);
    EXPECT_TRUE(table.exists("TOTAL"));
    EXPECT_TRUE(table.exists("total"));
    EXPECT_EQ(table.indexOf("tOtAl"), 0u);
    EXPECT_EQ(table.indexOf("Y"), 1u);
    // An unknown name gives 0, which is also the first entry's index, so a caller has to ask
    // exists first or use find, which gives -1.
    EXPECT_EQ(table.indexOf("missing"), 0u);
    table.setValueAt(0, "5");
    table.setTypeAt(0, ValueType::Integer);
    EXPECT_EQ(std::string(table.valueAt(0).view()), "5");
    EXPECT_EQ(table.typeAt(0), ValueType::Integer);
    EXPECT_EQ(std::string(table.nameAt(0).view()), "Total");
    table.clear();
    EXPECT_EQ(table.count(), 0u);
    EXPECT_FALSE(table.exists("total"));
}

// Many names, added in one letter case and found in another, across the
// index's growth; a repeated name keeps pointing at its first entry.
TEST(VariableTable, ManyNamesThroughGrowth) {
    VariableTable table;
    constexpr std::uint32_t n = 20000;
    for (std::uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(table.add(String(("name_" + std::to_string(i)).c_str()), ValueType::None, ""), i);
    }
    // A repeated name still gets an entry of its own, here at index 20000, while the loop below
    // must find NAME_7 at 7.
    EXPECT_EQ(table.add("NAME_7", ValueType::Integer, "1"), n);
    for (std::uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(table.find(String(("NAME_" + std::to_string(i)).c_str())), static_cast<std::int64_t>(i));
    }
    // Near misses: one number past the last name, the empty name, and a prefix that the added
    // names share.
    EXPECT_EQ(table.find("name_20000"), -1);
    EXPECT_EQ(table.find(""), -1);
    EXPECT_EQ(table.find("name_"), -1);
}

// A freshly loaded file has more input only from two bytes on: "x" has none, "xy" has some.
TEST(SourceFile, LoadsWholeFilesAndTheirInputRule) {
    const fs::path dir = fs::temp_directory_path() / ("quorlin-src-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder");
    const struct {
        const char* name;
        std::string bytes;
        bool moreInput;
    } rows[] = {{"empty", "", false}, {"one", "x", false}, {"two", "xy", true}};
    for (const auto& row : rows) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before load opens it.
        std::ofstream(dir / row.name, std::ios::binary) << row.bytes;
        SourceFile file;
        EXPECT_TRUE(file.load((dir / row.name).c_str())) << row.name;
        EXPECT_EQ(file.size(), row.bytes.size());
        EXPECT_EQ(file.hasMoreInput(), row.moreInput) << row.name;
        EXPECT_EQ(file.line(), 1);
    }
    SourceFile missing;
    EXPECT_FALSE(missing.load((dir / "missing").c_str()));
    // A failed load still keeps the name it was given.
    EXPECT_EQ(std::string(missing.fileName().view()), (dir / "missing").string());
    EXPECT_FALSE(missing.load(""));
    // Linux lets a directory be opened for reading, so a successful open alone does not prove that
    // there is a file to load.
    EXPECT_FALSE(missing.load((dir / "folder").c_str()));
    fs::remove_all(dir);
}

}  // namespace

namespace {

// Tokens that cross the boundary between two chunks read from a file keep
// all their bytes.
TEST(SourceFile, LongTokensAcrossChunkBoundaries) {
    const fs::path path = fs::temp_directory_path() / ("quorlin-chunks-" + std::to_string(::getpid()) + ".qs");
    const std::string word(300, 'w');
    const std::string number = std::string(200, '7') + "." + std::string(99, '3');
    // Longer than 65536 bytes, so the literal crosses a multiple of 65536 wherever it starts.
    const std::string literal(70000, 'q');
    std::string text;
    // The paddings move the first word around offset 65536: with 65400 it covers bytes 65400 to
    // 65699, with 65535 only its first byte lies before the offset, and with 65536 it starts right
    // there.
    for (const std::uint32_t padding : {65400u, 65500u, 65535u, 65536u}) {
        text = std::string(padding, ' ') + word + " " + number + " \"" + literal + "\" " + word + "\n";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        SourceFile file;
        ASSERT_TRUE(file.load(path.c_str()));
        const Token a = file.scanner().scanToken();
        const Token b = file.scanner().scanToken();
        const Token c = file.scanner().scanToken();
        // All four tokens are scanned before the first is checked, so a token's text must survive
        // the scans that follow it.
        const Token d = file.scanner().scanToken();
        EXPECT_EQ(a.kind, TokenKind::Identifier);
        EXPECT_EQ(std::string(a.text.view()), word) << padding;
        EXPECT_EQ(b.kind, TokenKind::RealLiteral);
        EXPECT_EQ(std::string(b.text.view()), number) << padding;
        EXPECT_EQ(c.text.length(), literal.size()) << padding;
        EXPECT_EQ(std::string(d.text.view()), word) << padding;
        EXPECT_EQ(file.scanner().scanToken().kind, TokenKind::EndOfInput);
    }
    fs::remove(path);
}

}  // namespace
