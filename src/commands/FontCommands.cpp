#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "core/Decimal.h"

// LOADFONT(fileName) or LOADFONT(fileName, face): loads and embeds a
// TrueType font (of a collection, the face of that index, from 0) once per
// file name text and face, and yields the name the document knows it by.
void handleLoadFont(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, TokenKind::LoadFont, args)) return;
    std::uint32_t face = 0;
    if (args.count() == 2) {
        const auto number = Decimal::parse(args.text(1).view());
        const auto whole = number ? number->toInt() : std::nullopt;
        if (!whole || *whole < 0) {
            compiler.reportError(String("Unable to load font: the face must be a whole number from 0, not ") +
                                 args.text(1));
            return;
        }
        face = static_cast<std::uint32_t>(*whole);
    }
    const String& name = args.text(0);
    const String key = face == 0 ? name : name + "\n" + String(static_cast<int>(face));
    if (const auto known = compiler.loadedFonts.find(key); known != compiler.loadedFonts.end()) {
        result = Value(ValueType::Text, known->second);
        return;
    }
    const String path = compiler.locateFile(name);
    if (path.empty()) {
        compiler.reportError(String("File '") + name + "' not found");
        return;
    }
    const String fontName = compiler.pdf.loadTrueTypeFont(path, face);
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
