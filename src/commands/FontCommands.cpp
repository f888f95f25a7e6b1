#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

// LOADFONT(fileName): loads and embeds a TrueType font once per file name
// text and yields the name the document knows it by.
void handleLoadFont(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, TokenKind::LoadFont, args)) return;
    const String& key = args.text(0);
    if (const auto known = compiler.loadedFonts.find(key); known != compiler.loadedFonts.end()) {
        result = Value(ValueType::Text, known->second);
        return;
    }
    const String path = compiler.locateFile(key);
    if (path.empty()) {
        compiler.reportError(String("File '") + key + "' not found");
        return;
    }
    const String fontName = compiler.pdf.loadTrueTypeFont(path);
    if (fontName.empty()) {
        compiler.reportError(String("Unable to load font: ") + compiler.pdf.lastError());
        return;
    }
    compiler.loadedFonts.emplace(key, fontName);
    result = Value(ValueType::Text, fontName);
}

// SETFONT(fontName, size)
void handleSetFont(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::SetFont, args)) return;
    if (!compiler.pdf.setFont(args.text(0), args.text(1)))
        compiler.reportError(String("Unable to set font: ") + compiler.pdf.lastError());
}
