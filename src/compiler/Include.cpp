#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "compiler/Limits.h"

// INCLUDE(fileName): the file's tokens take the place of the call in the
// stream. It is looked for next to the including file first.
Value handleInclude(Compiler& compiler) {
    ArgumentList& args = compiler.callArguments();
    if (!readArguments(compiler, TokenKind::Include, args)) return Value();
    if (compiler.includeDepth() > static_cast<std::size_t>(limits::maxIncludeFiles)) {
        compiler.reportError("Maximum include depth reached");
        return Value();
    }
    const String& name = args.text(0);
    auto file = std::make_unique<SourceFile>();
    if (!file->load(compiler.locateFile(name))) {
        compiler.reportError(String("Unable to open input file '") + name + "'");
        return Value();
    }
    compiler.pushFile(std::move(file));
    return Value();
}
