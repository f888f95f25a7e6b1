#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

// LOADFONT(fileName): loads and embeds a TrueType font once per file name
// text and yields the name the document knows it by.
Value handleLoadFont(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::LoadFont, args)) return Value();
    const String& key = args.text(0);
    if (const auto known = compiler.loadedFonts.find(key); known != compiler.loadedFonts.end())
        return Value(ValueType::Text, known->second);
    const String path = compiler.locateFile(key);
    if (path.empty()) {
        compiler.reportError(String("File '") + key + "' not found");
        return Value();
    }
    const String fontName = compiler.pdf.loadTrueTypeFont(path);
    if (fontName.empty()) {
        compiler.reportError(String("Unable to load font: ") + compiler.pdf.lastError());
        return Value();
    }
    compiler.loadedFonts.emplace(key, fontName);
    return Value(ValueType::Text, fontName);
}

// SETFONT(fontName, size)
Value handleSetFont(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::SetFont, args)) return Value();
    if (!compiler.pdf.setFont(args.text(0), args.text(1)))
        compiler.reportError(String("Unable to set font: ") + compiler.pdf.lastError());
    return Value();
}
