// Compiles an arbitrary script twice, reading plain expressions in one look
// and token by token, and stops at the first input where the two differ in
// anything a run shows: the console text, the outcome, the error message and
// line, or a byte of the PDF.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptFolder.h"
#include "app/Console.h"
#include "compiler/Compiler.h"

namespace {

// Holds what one compilation shows, so that two runs over the same script can be compared field by
// field. compile fills it with the one-look setting on or off, catching the console text in memory
// and reading the PDF back as bytes. The entry point writes the script once, runs both ways and
// passes the first difference to differ, which aborts. Both runs use the same paths, so a path in
// a message cannot make them differ.
struct Outcome {
    std::string console;
    bool failed = false;
    std::string error;
    int line = 0;
    std::string pdf;
};

Outcome compile(bool oneLook) {
    Outcome outcome;
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* stream = open_memstream(&text, &length);
    if (!stream) std::abort();
    {
        // The inner block destroys the compiler and console before the stream they write to is
        // closed.
        Console console(stream);
        Compiler compiler(console);
        compiler.evaluation.oneLook = oneLook;
        compiler.compile(scriptfolder::path("out.pdf").c_str(), scriptfolder::path("main.qs").c_str(), String(""));
        outcome.failed = compiler.hasError();
        outcome.error = std::string(compiler.errorMessage().view());
        outcome.line = compiler.errorLine();
    }
    // Closing brings text and length up to date; the buffer then belongs to this function, which
    // must free it.
    std::fclose(stream);
    outcome.console.assign(text, length);
    std::free(text);
    // Without an output file the stream yields nothing and pdf stays empty, so a PDF made by only
    // one run shows as a difference.
    std::ifstream pdf(scriptfolder::path("out.pdf"), std::ios::binary);
    outcome.pdf.assign(std::istreambuf_iterator<char>(pdf), std::istreambuf_iterator<char>());
    // Removed so that the second run cannot pick up the first run's PDF.
    std::remove(scriptfolder::path("out.pdf").c_str());
    return outcome;
}

void differ(const char* what, const std::string& inOneLook, const std::string& byTokens) {
    std::fprintf(stderr, "one look and token by token differ in the %s:\n  one look:        %.300s\n  token by token:  %.300s\n",
                 what, inOneLook.c_str(), byTokens.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scriptfolder::enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scriptfolder::writeFile("main.qs", std::string(reinterpret_cast<const char*>(data), size));
    const Outcome a = compile(true);
    const Outcome b = compile(false);
    if (a.console != b.console) differ("console", a.console, b.console);
    if (a.failed != b.failed || a.error != b.error || a.line != b.line)
        differ("outcome", std::to_string(a.failed) + " " + std::to_string(a.line) + ": " + a.error,
               std::to_string(b.failed) + " " + std::to_string(b.line) + ": " + b.error);
    if (a.pdf != b.pdf) differ("PDF", std::to_string(a.pdf.size()) + " bytes", std::to_string(b.pdf.size()) + " bytes");
    return 0;
}
