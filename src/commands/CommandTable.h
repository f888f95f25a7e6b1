#pragma once

#include <array>
#include <cstdint>

#include "core/Value.h"
#include "script/ArgumentList.h"
#include "script/Token.h"

class Compiler;

using Handler = Value (*)(Compiler&);

// A function's value goes on in the expression; a statement's is dropped.
enum class CommandForm { Statement, Function };

// One built-in command: its keyword, handler, form, the argument counts it
// accepts (a bit per count), the message for any other count, and whether it
// needs a started page.
struct Command {
    TokenKind kind;
    Handler handler;
    CommandForm form;
    std::uint32_t acceptedCounts;
    const char* countMessage;
    bool needsPage;

    bool accepts(std::uint32_t count) const { return count < 32 && (acceptedCounts >> count & 1u) != 0; }
};

// The command of a keyword kind, or null for a kind that names no command.
const Command* commandFor(TokenKind kind);

// The steps every handler shares, in order: the page test (the argument list
// is then left unread), reading the argument list, and the count test. False
// when an error was reported and the handler must return None.
bool readArguments(Compiler& compiler, TokenKind kind, ArgumentList& args);

Value handleLoadFont(Compiler& compiler);
Value handleSetFont(Compiler& compiler);
Value handleText(Compiler& compiler);
Value handleParagraph(Compiler& compiler);
Value handleTextWidth(Compiler& compiler);
Value handleTextClip(Compiler& compiler);
Value handleTrim(Compiler& compiler);
Value handleSetColor(Compiler& compiler);
Value handleSetFillColor(Compiler& compiler);
Value handleSetStrokeColor(Compiler& compiler);
Value handleSetLineStyle(Compiler& compiler);
Value handleLine(Compiler& compiler);
Value handleRectangle(Compiler& compiler);
Value handleCircle(Compiler& compiler);
Value handlePicture(Compiler& compiler);
Value handleNewPage(Compiler& compiler);
Value handlePageWidth(Compiler& compiler);
Value handlePageHeight(Compiler& compiler);
// INCLUDE works on the compiler's include stack, so its handler lives with
// it, in compiler/Include.cpp.
Value handleInclude(Compiler& compiler);

// VAR has no entry in the table: it takes a name, not an argument list.
// evaluate calls its handler, handleVar (script/VariableTable.h), directly,
// and makes the values of TRUE, FALSE and the PAGE_ constants itself.
