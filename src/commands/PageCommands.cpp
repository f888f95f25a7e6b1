/*
 * Starts pages and gives the script the page size; readArguments reports errors in the arguments,
 * while a page the document refuses is reported here.
 */
#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

// NEWPAGE(size, orientation): counted before anything else, so that a
// failing NEWPAGE still lets later commands pass the page test.
void handleNewPage(Compiler& compiler, Value& /*result*/) {
    ++compiler.pagesRequested;
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::NewPage, args)) return;
    if (!compiler.pdf.newPage(args.text(0), args.text(1))) {
        compiler.reportError(String("Unable to add new page. ") + compiler.pdf.lastError());
        return;
    }
    // The count comes from the document, not from pagesRequested, which failed calls raise too.
    compiler.console().pageCounter(compiler.pdf.pageCount());
}

namespace {
// PAGEWIDTH and PAGEHEIGHT differ only in the kind and getter passed in. result is cleared before
// the arguments are read, so an error leaves None.
void pageMetric(Compiler& compiler, Value& result, TokenKind kind, float (PDFFile::*metric)() const) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, kind, args)) return;
    result = Value(ValueType::Real, String(static_cast<double>((compiler.pdf.*metric)())));
}
}  // namespace

// PAGEWIDTH()
void handlePageWidth(Compiler& compiler, Value& result) {
    pageMetric(compiler, result, TokenKind::PageWidth, &PDFFile::pageWidth);
}

// PAGEHEIGHT()
void handlePageHeight(Compiler& compiler, Value& result) {
    pageMetric(compiler, result, TokenKind::PageHeight, &PDFFile::pageHeight);
}
