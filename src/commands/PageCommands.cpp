#include <cstdio>

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

// NEWPAGE(size, orientation): counted before anything else, so that a
// failing NEWPAGE still lets later commands pass the page test.
Value handleNewPage(Compiler& compiler) {
    ++compiler.pagesRequested;
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::NewPage, args)) return Value();
    if (!compiler.pdf.newPage(args.text(0), args.text(1))) {
        compiler.reportError(String("Unable to add new page. ") + compiler.pdf.lastError());
        return Value();
    }
    // Thirteen backspaces wipe the previous counter on a terminal.
    std::fputs("\b\b\b\b\b\b\b\b\b\b\b\b\b", stdout);
    std::fflush(stdout);
    std::fputs((String("Page: ") + String(compiler.pdf.pageCount())).c_str(), stdout);
    return Value();
}

namespace {
Value pageMetric(Compiler& compiler, TokenKind kind, float (PDFFile::*metric)() const) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, kind, args)) return Value();
    return Value(ValueType::Real, String(static_cast<double>((compiler.pdf.*metric)())));
}
}  // namespace

// PAGEWIDTH()
Value handlePageWidth(Compiler& compiler) { return pageMetric(compiler, TokenKind::PageWidth, &PDFFile::pageWidth); }

// PAGEHEIGHT()
Value handlePageHeight(Compiler& compiler) {
    return pageMetric(compiler, TokenKind::PageHeight, &PDFFile::pageHeight);
}
