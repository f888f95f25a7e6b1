#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "pdf/ImageCache.h"

// PICTURE(x, y, file), PICTURE(x, y, scale, file) or
// PICTURE(x, y, width, height, file). A picture that cannot be found, is of
// another type or cannot be decoded is skipped without a message.
void handlePicture(Compiler& compiler, Value& /*result*/) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Picture, args)) return;
    const std::uint32_t count = args.count();
    const String& name = args.text(count - 1);
    const String path = compiler.locateFile(name);
    if (path.empty()) {
        compiler.warn(Warning::PictureSkipped, String("Picture '") + name + "' skipped: not found");
        return;
    }
    const double x = args.real(0);
    const double y = args.real(1);
    bool placed;
    if (count == 4)
        placed = compiler.pdf.insertScaledImage(path, x, y, args.real(2));
    else if (count == 5)
        placed = compiler.pdf.insertImage(path, x, y, args.real(2), args.real(3));
    else
        placed = compiler.pdf.insertImage(path, x, y, 0, 0);
    if (!placed)
        compiler.warn(Warning::PictureSkipped,
                      String("Picture '") + name + "' skipped: " +
                          (ImageCache::extensionOf(path) == "PNG" || ImageCache::extensionOf(path) == "JPG" ||
                                   ImageCache::extensionOf(path) == "JPEG"
                               ? "it cannot be decoded"
                               : "only PNG and JPEG pictures are drawn"));
}
