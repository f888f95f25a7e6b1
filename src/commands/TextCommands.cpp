#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

namespace {

// Characters the font has none for print as "?": a warning says how many.
void warnQuestionMarks(Compiler& compiler) {
    if (const std::uint32_t replaced = compiler.pdf.printedAsQuestionMarks(); replaced > 0) [[unlikely]]
        compiler.warn(Warning::CharactersReplaced, String(static_cast<int>(replaced)) +
                                                       " character(s) printed as '?': the font has no glyph for them");
}

}  // namespace

// TEXT(x, y, alignment, text) or TEXT(x, y, angle, alignment, text). A
// failure to print is left in the document layer and the script goes on.
// The alignment word goes on as the script's text: printText reads it
// itself (CENTRE or CENTER, RIGHT, else left), the same for the rotated form.
void handleText(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Text, args)) return;
    if (args.text(args.count() - 1).empty()) return;
    if (args.count() == 4)
        compiler.pdf.printText(args.real(0), args.real(1), args.text(2), args.text(3));
    else
        compiler.pdf.printRotatedText(args.real(0), args.real(1), args.real(2), args.text(3), args.text(4));
    warnQuestionMarks(compiler);
}

// PARAGRAPH(x, y, width, height, alignment, text)
void handleParagraph(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Paragraph, args)) return;
    // Unlike TEXT, PARAGRAPH knows only the British CENTRE.
    const String& word = args.text(4);
    const ParagraphAlignment alignment = word.upperEquals("RIGHT")     ? ParagraphAlignment::Right
                                         : word.upperEquals("CENTRE")  ? ParagraphAlignment::Centre
                                         : word.upperEquals("JUSTIFY") ? ParagraphAlignment::Justify
                                                                       : ParagraphAlignment::Left;
    if (!compiler.pdf.printInRectangle(args.real(0), args.real(1), args.real(2), args.real(3), alignment, args.text(5))) {
        compiler.reportError("System Error: Unable to call PDFFile.printInRectangle");
        return;
    }
    warnQuestionMarks(compiler);
    if (compiler.pdf.paragraphCut())
        compiler.warn(Warning::ParagraphCut, "Paragraph text does not fit its rectangle: the rest is not printed");
}

// TEXTWIDTH(text): the printed width in the current font and size.
void handleTextWidth(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, TokenKind::TextWidth, args)) return;
    const float width = static_cast<float>(compiler.pdf.textWidth(args.text(0)));
    result = Value(ValueType::Real, String(static_cast<double>(width)));
}

// TEXTCLIP(text, maxWidth): the longest beginning of text that fits.
void handleTextClip(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, TokenKind::TextClip, args)) return;
    result = Value(ValueType::Text, compiler.pdf.clipText(args.text(0), args.real(1)));
}

// TRIM(text) or TRIM(mode, text), mode "LEFT" or "RIGHT"; needs no page.
void handleTrim(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, TokenKind::Trim, args)) return;
    if (args.count() == 1) {
        result = Value(ValueType::Text, args.text(0).trim());
        return;
    }
    const String& mode = args.text(0);
    const String& text = args.text(1);
    result = Value(ValueType::Text, mode.upperEquals("LEFT")    ? text.trimLeft()
                                    : mode.upperEquals("RIGHT") ? text.trimRight()
                                                                : text.trim());
}
