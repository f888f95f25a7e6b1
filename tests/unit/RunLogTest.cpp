/*
 * Writes a report with writeRunLog for each row and compares the whole file, which fixes the order
 * of the fields and the line ends as well as the escapes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/RunLog.h"

namespace {

// QUORLIN_VERSION is CMake's project version, given by tests/CMakeLists.txt.

// Every field stays on its own line, whatever the names and messages hold.
TEST(RunLog, ControlCharactersAreEscaped) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quorlin-log-" + std::to_string(::getpid()))).string();
    // Line feed, tab and carriage return get their short escapes, other control bytes two
    // upper-case hex digits, so 0x1B becomes \x1B. A backslash and the bytes of UTF-8 letters pass
    // unchanged.
    const struct {
        const char* value;
        const char* written;
    } rows[] = {
        {"plain name.qs", "plain name.qs"},
        {"a\nb", "a\\nb"},
        {"tab\there\rcr", "tab\\there\\rcr"},
        {"esc\x1b bell\a del\x7f", "esc\\x1B bell\\x07 del\\x7F"},
        {"sub\\main.qs", "sub\\main.qs"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& row : rows) {
        RunReport report;
        report.failed = true;
        report.elapsed = "0:00:00";
        report.errorLine = 3;
        report.errorMessage = row.value;
        report.inputName = row.value;
        report.outputName = "out.pdf";
        // Every row uses the same path, so the comparison also shows that a new log replaces the
        // last one.
        writeRunLog(path.c_str(), report);
        std::ifstream in(path, std::ios::binary);
        const std::string log(std::istreambuf_iterator<char>(in), {});
        const std::string value = row.written;
        EXPECT_EQ(log, "Status: Failed\nTime: 0:00:00\nError: 3\nError Description: " + value + "\nInput: " + value +
                           "\nOutput: out.pdf\nVersion: " QUORLIN_VERSION "\n")
            << row.value;
    }
    std::filesystem::remove(path);
}

}  // namespace
