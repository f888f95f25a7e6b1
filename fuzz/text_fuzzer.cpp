// Hands arbitrary bytes as a text to every kind of font: a standard Latin
// font, Symbol, a TrueType font with composed glyphs (DejaVu Sans, which
// also has Hebrew and Arabic), a large Japanese one (IPAGothic) and two
// that shaping rearranges most (Lohit Devanagari, Loma for Thai). Each text is measured, printed straight,
// rotated and over several lines, laid out as a paragraph in every
// alignment and clipped at several widths; every few hundred texts the
// document is saved and a new one begun.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pdf/PDFFile.h"

namespace {
std::string folder;
PDFFile* pdf = nullptr;
String fonts[6];
int texts = 0;

void removeFolder() {
    delete pdf;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void newDocument() {
    if (pdf->isOpen()) {
        pdf->save();
        pdf->close();
    }
    pdf->open((folder + "/out.pdf").c_str());
    pdf->setEncoding("WinAnsiEncoding");
    pdf->newPage("A4", "");
    fonts[0] = "Helvetica";
    fonts[1] = "Symbol";
    fonts[2] = pdf->loadTrueTypeFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    fonts[3] = pdf->loadTrueTypeFont("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    fonts[4] = pdf->loadTrueTypeFont("/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf");
    fonts[5] = pdf->loadTrueTypeFont("/usr/share/fonts/truetype/tlwg/Loma.ttf");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/quorlin-text-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    pdf = new PDFFile;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (texts++ % 300 == 0) newDocument();
    const String text = String::fromBytes(reinterpret_cast<const char*>(data), size);
    const String sizes[] = {"12", "7.5", "30"};
    for (int f = 0; f < 6; ++f) {
        if (fonts[f].empty() || !pdf->setFont(fonts[f], sizes[size % 3])) continue;
        const double width = pdf->textWidth(text);
        const String clipped = pdf->clipText(text, width / 2);
        if (clipped.length() > text.length() || !text.view().starts_with(clipped.view())) std::abort();
        (void)pdf->clipText(text, 0);
        (void)pdf->clipText(text, width + 1);
        pdf->printText(20, 800, size % 2 ? "RIGHT" : "CENTRE", text);
        pdf->printRotatedText(300, 400, 33, "LEFT", text);
        for (const ParagraphAlignment alignment :
             {ParagraphAlignment::Left, ParagraphAlignment::Right, ParagraphAlignment::Centre, ParagraphAlignment::Justify})
            pdf->printInRectangle(50, 50, 10 + static_cast<double>(size % 200), 80, alignment, text);
    }
    if (texts % 50 == 0) pdf->newPage("A4", "");
    return 0;
}
