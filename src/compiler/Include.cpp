#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "compiler/Limits.h"

// INCLUDE(fileName): the file's tokens take the place of the call in the
// stream. It is looked for next to the including file first.
void handleInclude(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();  // an INCLUDE gives no value
    if (!readArguments(compiler, TokenKind::Include, args)) return;
    if (compiler.includeDepth() > static_cast<std::size_t>(limits::maxIncludeFiles)) {
        compiler.reportError("Maximum include depth reached");
        return;
    }
    const String& name = args.text(0);
    if (!compiler.pushFile(compiler.locateFile(name)))
        compiler.reportError(String("Unable to open input file '") + name + "'");
}
