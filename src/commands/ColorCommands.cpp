#include "commands/ColorCommands.h"

#include <string_view>

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

namespace {
// The digits read from last to first with weights 1, 16, 256...; a byte
// that is no hexadecimal digit counts like the one to its right.
unsigned hexValue(std::string_view text) {
    unsigned result = 0;
    unsigned weight = 1;
    unsigned digit = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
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

// The digits of one component: count bytes from start, up to a NUL among them.
unsigned component(std::string_view text, std::size_t start, std::size_t count) {
    const std::string_view digits = text.substr(start, count);
    return hexValue(digits.substr(0, digits.find('\0')));
}
}  // namespace

bool colorComponents(const String& text, ColorComponents& out) {
    // Read in place: letter case does not matter to the digits.
    const std::string_view digits = text.view();
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    if (digits.size() == 3) {
        red = component(digits, 0, 1) * 17;
        green = component(digits, 1, 1) * 17;
        blue = component(digits, 2, 1) * 17;
    } else if (digits.size() == 6) {
        red = component(digits, 0, 2);
        green = component(digits, 2, 2);
        blue = component(digits, 4, 2);
    } else {
        return false;
    }
    out = ColorComponents{red / 255.0, green / 255.0, blue / 255.0};
    return true;
}

namespace {

enum class Target { Stroke, Fill, Both };

void setColor(Compiler& compiler, TokenKind kind, Target target) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, kind, args)) return;
    ColorComponents colour;
    if (!colorComponents(args.text(0), colour)) {
        compiler.reportError(String("Invalid color value: ") + args.text(0).toUpper());
        return;
    }
    if (target != Target::Fill) compiler.pdf.setStrokeColor(colour.red, colour.green, colour.blue);
    if (target != Target::Stroke) compiler.pdf.setFillColor(colour.red, colour.green, colour.blue);
}

}  // namespace

// SETCOLOR(colour): stroke colour, then fill colour.
void handleSetColor(Compiler& compiler, Value& /*result*/) { setColor(compiler, TokenKind::SetColor, Target::Both); }

// SETFILLCOLOR(colour)
void handleSetFillColor(Compiler& compiler, Value& /*result*/) {
    setColor(compiler, TokenKind::SetFillColor, Target::Fill);
}

// SETSTROKECOLOR(colour)
void handleSetStrokeColor(Compiler& compiler, Value& /*result*/) {
    setColor(compiler, TokenKind::SetStrokeColor, Target::Stroke);
}
