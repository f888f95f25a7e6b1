/*
 * Checks SourceFile, which loads a script from disk and offers its text through a Scanner. The
 * first test covers small, empty, missing and unsuitable files; the others use files long enough
 * to be read in several chunks. One of them puts tokens across chunk boundaries, and the last
 * changes the file between two reads and expects a single report through the callback given to
 * load. All files are made in the temporary folder under names that hold the process id.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/SourceFile.h"

namespace {

Token next(Scanner& scanner) {
    Token token;
    scanner.scanToken(token);
    return token;
}

namespace fs = std::filesystem;

TEST(SourceFile, LoadsWholeFilesAndTheirInputRule) {
    const fs::path dir = fs::temp_directory_path() / ("quorlin-src-" + std::to_string(::getpid()));
    // The inner folder is there to be passed to load as if it were a file.
    fs::create_directories(dir / "folder");
    const struct {
        const char* name;
        std::string bytes;
        // True from two bytes on: a single byte does not count as more input.
        bool moreInput;
    } rows[] = {{"empty", "", false}, {"one", "x", false}, {"two", "xy", true}};
    for (const auto& row : rows) {
        std::ofstream(dir / row.name, std::ios::binary) << row.bytes;
        SourceFile file;
        EXPECT_TRUE(file.load((dir / row.name).c_str(), nullptr)) << row.name;
        EXPECT_EQ(file.size(), row.bytes.size());
        EXPECT_EQ(file.hasMoreInput(), row.moreInput) << row.name;
        EXPECT_EQ(file.line(), 1);
    }
    SourceFile missing;
    EXPECT_FALSE(missing.load((dir / "missing").c_str(), nullptr));
    // The name is kept even when loading fails, so a message can still give it.
    EXPECT_EQ(std::string(missing.fileName().view()), (dir / "missing").string());
    EXPECT_FALSE(missing.load("", nullptr));
    // On POSIX systems a folder can be opened for reading, so a successful open alone does not
    // make it a source file.
    EXPECT_FALSE(missing.load((dir / "folder").c_str(), nullptr));
    fs::remove_all(dir);
}

// Tokens that cross the boundary between two chunks read from a file keep
// all their bytes.
TEST(SourceFile, LongTokensAcrossChunkBoundaries) {
    const fs::path path = fs::temp_directory_path() / ("quorlin-chunks-" + std::to_string(::getpid()) + ".qs");
    const std::string word(300, 'w');
    const std::string number = std::string(200, '7') + "." + std::string(99, '3');
    // Longer than 65,536 bytes, so it crosses a multiple of that size wherever it begins.
    const std::string literal(70000, 'q');
    // Longer than half a chunk: the window grows to keep it.
    const std::string longWord(12000, 'W');
    std::string text;
    // The padding moves the first word over chosen offsets. With 16300 it covers bytes 16300 to
    // 16599 and so crosses 16384; with 16383 only its first byte lies before that offset, and with
    // 16384 it begins there. The values around 65536 do the same.
    for (const std::uint32_t padding : {16300u, 16383u, 16384u, 30000u, 65400u, 65500u, 65535u, 65536u}) {
        text = std::string(padding, ' ') + word + " " + number + " \"" + literal + "\" " + word + " " + longWord + " " +
               word + "\n";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        SourceFile file;
        ASSERT_TRUE(file.load(path.c_str(), nullptr));
        // All four tokens are scanned before the first is checked, so their texts must stay valid
        // while the scanner reads on past them.
        const Token a = next(file.scanner());
        const Token b = next(file.scanner());
        const Token c = next(file.scanner());
        const Token d = next(file.scanner());
        EXPECT_EQ(a.kind, TokenKind::Identifier);
        EXPECT_EQ(std::string(a.text.view()), word) << padding;
        EXPECT_EQ(b.kind, TokenKind::RealLiteral);
        EXPECT_EQ(std::string(b.text.view()), number) << padding;
        EXPECT_EQ(c.text.length(), literal.size()) << padding;
        EXPECT_EQ(std::string(d.text.view()), word) << padding;
        EXPECT_EQ(std::string(next(file.scanner()).text.view()), longWord) << padding;
        EXPECT_EQ(std::string(next(file.scanner()).text.view()), word) << padding;
        EXPECT_EQ(next(file.scanner()).kind, TokenKind::EndOfInput);
    }
    fs::remove(path);
}

// A file that changes after the first chunk was read is reported once, by
// name, and its text ends; an untouched file of the same length is not.
TEST(SourceFile, ChangesWhileReadingAreReported) {
    const fs::path path = fs::temp_directory_path() / ("quorlin-change-" + std::to_string(::getpid()) + ".qs");
    std::string text;
    // The numbered words and their spaces come to 128,890 bytes, with a space after the last word
    // as well.
    for (int i = 0; i < 20000; ++i) text += "w" + std::to_string(i) + " ";
    const struct {
        const char* change;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*apply)(const fs::path&, const std::string&);
        bool reported;
    } rows[] = {
        {"none", [](const fs::path&, const std::string&) {}, false},
        {"cut short", [](const fs::path& p, const std::string& t) { fs::resize_file(p, t.size() / 2); }, true},
        {"rewritten, same size",
         [](const fs::path& p, const std::string& t) {
             // The stream is a temporary and closes at the end of this statement, so no late write
             // can touch the time set below.
             std::ofstream(p, std::ios::binary | std::ios::trunc) << std::string(t.size(), 'z');
             // The modification time must move even on a coarse clock.
             fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
         },
         true},
        {"grown", [](const fs::path& p, const std::string&) { std::ofstream(p, std::ios::app) << "more"; }, true},
    };
    for (const auto& row : rows) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        SourceFile file;
        int reports = 0;
        std::string reportedName;
        ASSERT_TRUE(file.load(path.c_str(), nullptr, [&](const String& name) {
            ++reports;
            reportedName = std::string(name.view());
        }));
        // Scanning one token before the change makes sure that reading has begun on the old
        // content.
        EXPECT_EQ(std::string(next(file.scanner()).text.view()), "w0");
        row.apply(path, text);
        // Starts at 1 because "w0" has already been taken.
        int tokens = 1;
        while (next(file.scanner()).kind != TokenKind::EndOfInput) ++tokens;
        // Scanning past the end must neither bring back text nor report the change a second time.
        EXPECT_EQ(next(file.scanner()).kind, TokenKind::EndOfInput);
        EXPECT_EQ(reports, row.reported ? 1 : 0) << row.change;
        if (row.reported) {
            EXPECT_EQ(reportedName, path.string());
            // This holds for the grown file too: its first 20,000 words are still there, but the
            // text ends where the change is noticed.
            EXPECT_LT(tokens, 20000) << row.change;
        } else {
            EXPECT_EQ(tokens, 20000);
        }
    }
    fs::remove(path);
}

}  // namespace
