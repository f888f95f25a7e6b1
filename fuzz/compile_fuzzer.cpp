// Compiles an arbitrary script into a real PDF in a private folder that also
// holds a font, pictures and a script to include, so that every command can
// reach the document layer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScriptFolder.h"
#include "compiler/Compiler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    scriptfolder::enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scriptfolder::writeFile("main.qs", std::string(reinterpret_cast<const char*>(data), size));
    {
        Compiler compiler;
        compiler.compile(scriptfolder::path("out.pdf").c_str(), scriptfolder::path("main.qs").c_str(), String(""));
    }
    std::remove(scriptfolder::path("out.pdf").c_str());
    return 0;
}
