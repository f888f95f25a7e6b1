// Compiles an arbitrary script into a real PDF in a private folder that also
// holds a font, pictures and a script to include, so that every command can
// reach the document layer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/Compiler.h"

namespace {
std::string folder;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

void copyFile(const char* from, const std::string& name) {
    std::error_code ignored;
    std::filesystem::copy_file(from, folder + "/" + name, std::filesystem::copy_options::overwrite_existing, ignored);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    char pattern[] = "/tmp/quorlin-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    std::atexit(removeFolder);
    copyFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "font.ttf");
    const char* fixtures = std::getenv("QUORLIN_FUZZ_FIXTURES");
    if (fixtures) {
        for (const char* name : {"p.png", "p.jpg"}) copyFile((std::string(fixtures) + "/" + name).c_str(), name);
    }
    writeFile("part.qs", "VAR shared = 1;\nTEXT(10, 10, \"LEFT\", \"included\");\n");
    if (chdir(folder.c_str()) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFile("main.qs", std::string(reinterpret_cast<const char*>(data), size));
    {
        Compiler compiler;
        compiler.compile("out.pdf", "main.qs", String(""));
    }
    std::remove("out.pdf");
    return 0;
}
