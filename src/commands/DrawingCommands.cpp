#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

// The drawing statements leave a failure of the document layer unreported:
// the page keeps its previous state and the script goes on.

namespace {
// The fill switch is on at 0, so TRUE (0) fills and FALSE (1) does not.
bool fillSwitch(const ArgumentList& args, std::uint32_t index) {
    return args.count() > index && args.integer(index) == 0;
}
}  // namespace

// LINE(x1, y1, x2, y2)
void handleLine(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Line, args)) return;
    compiler.pdf.drawLine(args.real(0), args.real(1), args.real(2), args.real(3));
}

// RECTANGLE(x, y, width, height [, fill])
void handleRectangle(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Rectangle, args)) return;
    compiler.pdf.drawRectangle(args.real(0), args.real(1), args.real(2), args.real(3), fillSwitch(args, 4));
}

// CIRCLE(x, y, radius [, fill])
void handleCircle(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Circle, args)) return;
    compiler.pdf.drawCircle(args.real(0), args.real(1), args.real(2), fillSwitch(args, 3));
}

// SETLINESTYLE(width, join, cap): join "ROUND" or "BEVEL" (else mitred),
// cap "ROUND" or "SQUARE" (else butt).
void handleSetLineStyle(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::SetLineStyle, args)) return;
    const String& join = args.text(1);
    const String& cap = args.text(2);
    const LineJoin lineJoin = join.upperEquals("ROUND") ? LineJoin::Round
                              : join.upperEquals("BEVEL") ? LineJoin::Bevel
                                                          : LineJoin::Miter;
    const LineCap lineCap = cap.upperEquals("ROUND") ? LineCap::Round
                            : cap.upperEquals("SQUARE") ? LineCap::Square
                                                        : LineCap::Butt;
    compiler.pdf.setLineStyle(args.real(0), lineJoin, lineCap);
}
