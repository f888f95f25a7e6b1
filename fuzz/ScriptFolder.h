// The private folder in which the compiling fuzz targets run each input: a
// font, the pictures and a script to include lie beside it, so that every
// command can reach the document layer.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace scriptfolder {

inline std::string& folder() {
    static std::string path;
    return path;
}

inline void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(folder() + "/" + name, std::ios::binary) << bytes;
}

// A file's path in the folder.
inline std::string path(const std::string& name) { return folder() + "/" + name; }

// Makes the folder and fills it; it is removed when the process ends. The
// pictures come from the folder that QUORLIN_FUZZ_FIXTURES names. The
// working directory stays where it is, so that libFuzzer's job logs land
// where it was started.
inline void enter() {
    char pattern[] = "/tmp/quorlin-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    });
    const auto copy = [](const std::string& from, const std::string& name) {
        std::error_code ignored;
        std::filesystem::copy_file(from, folder() + "/" + name, std::filesystem::copy_options::overwrite_existing,
                                   ignored);
    };
    copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "font.ttf");
    if (const char* fixtures = std::getenv("QUORLIN_FUZZ_FIXTURES"))
        for (const char* name : {"p.png", "p.jpg"}) copy(std::string(fixtures) + "/" + name, name);
    writeFile("part.qs", "VAR shared = 1;\nTEXT(10, 10, \"LEFT\", \"included\");\n");
}

}  // namespace scriptfolder
