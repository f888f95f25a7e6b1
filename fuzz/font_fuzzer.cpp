// Loads arbitrary bytes as a TrueType font into a real document, prints with
// it and saves, so that every table libharu reads is exercised.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/PDFFile.h"

namespace {
// Writes each input to font.ttf in a temporary folder, loads it into a new PDFFile, and measures,
// clips and prints text with it before saving. The folder is made once at start, must exist before
// the first input, and is removed at exit.
std::string folder;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/quorlin-font-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string font = folder + "/font.ttf";
    const std::string out = folder + "/out.pdf";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the font is loaded.
    std::ofstream(font, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    PDFFile pdf;
    if (!pdf.open(out.c_str())) return 0;
    pdf.setEncoding("WinAnsiEncoding");
    pdf.newPage("A4", "");
    const String name = pdf.loadTrueTypeFont(font.c_str());
    // A rejected font skips only the drawing; the document is still saved and closed.
    if (!name.empty() && pdf.setFont(name, "12")) {
        (void)pdf.textWidth("Hello w\xc3\xb6rld \xe2\x82\xac");
        (void)pdf.clipText("Hxyz 0123", 20);
        pdf.printText(10, 800, "CENTRE", "Hxyz\nAbc \xe2\x80\x9cq\xe2\x80\x9d");
        pdf.printInRectangle(10, 10, 200, 100, ParagraphAlignment::Justify, "Justified words of text in the font");
    }
    pdf.save();
    pdf.close();
    std::remove(out.c_str());
    return 0;
}
