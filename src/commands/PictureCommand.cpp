#include "commands/CommandTable.h"
#include "compiler/Compiler.h"

// PICTURE(x, y, file), PICTURE(x, y, scale, file) or
// PICTURE(x, y, width, height, file). A picture that cannot be found, is of
// another type or cannot be decoded is skipped without a message.
void handlePicture(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Picture, args)) return;
    const std::uint32_t count = args.count();
    const String path = compiler.locateFile(args.text(count - 1));
    if (path.empty()) return;
    const double x = args.real(0);
    const double y = args.real(1);
    if (count == 4)
        compiler.pdf.insertScaledImage(path, x, y, args.real(2));
    else if (count == 5)
        compiler.pdf.insertImage(path, x, y, args.real(2), args.real(3));
    else
        compiler.pdf.insertImage(path, x, y, 0, 0);
}
