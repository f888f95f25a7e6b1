#include "commands/ColorCommands.h"

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

unsigned hexValue(const String& text) {
    unsigned result = 0;
    unsigned weight = 1;
    unsigned digit = 0;
    for (std::uint32_t i = text.length(); i-- > 0;) {
        const char c = text.at(i);
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        result += digit * weight;
        weight *= 16;
    }
    return result;
}

bool colorComponents(const String& text, ColorComponents& out) {
    const String upper = text.toUpper();
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    if (upper.length() == 3) {
        red = hexValue(upper.substr(0, 1)) * 17;
        green = hexValue(upper.substr(1, 1)) * 17;
        blue = hexValue(upper.substr(2, 1)) * 17;
    } else if (upper.length() == 6) {
        red = hexValue(upper.substr(0, 2));
        green = hexValue(upper.substr(2, 2));
        blue = hexValue(upper.substr(4, 2));
    } else {
        return false;
    }
    out = ColorComponents{red / 255.0, green / 255.0, blue / 255.0};
    return true;
}

namespace {

enum class Target { Stroke, Fill, Both };

Value setColor(Compiler& compiler, TokenKind kind, Target target) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, kind, args)) return Value();
    ColorComponents colour;
    if (!colorComponents(args.text(0), colour)) {
        compiler.reportError(String("Invalid color value: ") + args.text(0).toUpper());
        return Value();
    }
    if (target != Target::Fill) compiler.pdf.setStrokeColor(colour.red, colour.green, colour.blue);
    if (target != Target::Stroke) compiler.pdf.setFillColor(colour.red, colour.green, colour.blue);
    return Value();
}

}  // namespace

// SETCOLOR(colour): stroke colour, then fill colour.
Value handleSetColor(Compiler& compiler) { return setColor(compiler, TokenKind::SetColor, Target::Both); }

// SETFILLCOLOR(colour)
Value handleSetFillColor(Compiler& compiler) { return setColor(compiler, TokenKind::SetFillColor, Target::Fill); }

// SETSTROKECOLOR(colour)
Value handleSetStrokeColor(Compiler& compiler) {
    return setColor(compiler, TokenKind::SetStrokeColor, Target::Stroke);
}
