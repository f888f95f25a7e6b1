/*
 * Checks that Path turns backslashes into slashes, drops a trailing slash and tells absolute paths
 * from relative ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "compiler/Path.h"

namespace {

TEST(Path, NormalisesSeparatorsAndOneTrailingSlash) {
    // Only one slash is dropped, so "/usr/share//" keeps one. "C:" still counts as absolute after
    // losing its slash.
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
        EXPECT_EQ(path.isAbsolute(), row.absolute) << row.in;
    }
}

}  // namespace
