#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

// TEXT(x, y, alignment, text) or TEXT(x, y, angle, alignment, text). A
// failure to print is left in the document layer and the script goes on.
// The alignment word goes on as the script's text: printText reads it
// itself (CENTRE or CENTER, RIGHT, else left), the same for the rotated form.
Value handleText(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Text, args)) return Value();
    if (args.text(args.count() - 1).empty()) return Value();
    if (args.count() == 4)
        compiler.pdf.printText(args.real(0), args.real(1), args.text(2), args.text(3));
    else
        compiler.pdf.printRotatedText(args.real(0), args.real(1), args.real(2), args.text(3), args.text(4));
    return Value();
}

// PARAGRAPH(x, y, width, height, alignment, text)
Value handleParagraph(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Paragraph, args)) return Value();
    // Unlike TEXT, PARAGRAPH knows only the British CENTRE.
    const String& word = args.text(4);
    const ParagraphAlignment alignment = word.upperEquals("RIGHT")     ? ParagraphAlignment::Right
                                         : word.upperEquals("CENTRE")  ? ParagraphAlignment::Centre
                                         : word.upperEquals("JUSTIFY") ? ParagraphAlignment::Justify
                                                                       : ParagraphAlignment::Left;
    if (!compiler.pdf.printInRectangle(args.real(0), args.real(1), args.real(2), args.real(3), alignment, args.text(5)))
        compiler.reportError("System Error: Unable to call PDFFile.printInRectangle");
    return Value();
}

// TEXTWIDTH(text): the printed width in the current font and size.
Value handleTextWidth(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::TextWidth, args)) return Value();
    const float width = static_cast<float>(compiler.pdf.textWidth(args.text(0)));
    return Value(ValueType::Real, String(static_cast<double>(width)));
}

// TEXTCLIP(text, maxWidth): the longest beginning of text that fits.
Value handleTextClip(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::TextClip, args)) return Value();
    return Value(ValueType::Text, compiler.pdf.clipText(args.text(0), args.real(1)));
}

// TRIM(text) or TRIM(mode, text), mode "LEFT" or "RIGHT"; needs no page.
Value handleTrim(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Trim, args)) return Value();
    if (args.count() == 1) return Value(ValueType::Text, args.text(0).trim());
    const String& mode = args.text(0);
    const String& text = args.text(1);
    if (mode.upperEquals("LEFT")) return Value(ValueType::Text, text.trimLeft());
    if (mode.upperEquals("RIGHT")) return Value(ValueType::Text, text.trimRight());
    return Value(ValueType::Text, text.trim());
}
