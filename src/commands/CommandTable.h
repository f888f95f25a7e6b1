#pragma once

#include <array>
#include <cstdint>

#include "core/Value.h"
#include "script/ArgumentList.h"
#include "script/Token.h"

class Compiler;

// A handler runs its command. A function (LOADFONT, TEXTWIDTH, TEXTCLIP,
// TRIM, PAGEWIDTH, PAGEHEIGHT, INCLUDE, FIXED, AMOUNT, ROUND) sets result to its value, which
// goes on in the expression, and to None when it reports an error (result
// is never one of its arguments); a statement gives no value and leaves
// result as it is.
using Handler = void (*)(Compiler&, Value& result);

// One built-in command: its keyword, handler, the argument counts it
// accepts (a bit per count), the message for any other count, and whether it
// needs a started page.
struct Command {
    TokenKind kind;
    Handler handler;
    std::uint32_t acceptedCounts;
    const char* countMessage;
    bool needsPage;

    bool accepts(std::uint32_t count) const { return count < 32 && (acceptedCounts >> count & 1u) != 0; }
};

// The command of a keyword kind, or null for a kind that names no command.
const Command* commandFor(TokenKind kind);

// The steps every handler shares, in order: the page test (the argument list
// is then left unread), reading the argument list, and the count test. False
// when an error was reported and the handler must return (a function with
// result None).
bool readArguments(Compiler& compiler, TokenKind kind, ArgumentList& args);

void handleLoadFont(Compiler& compiler, Value& result);
void handleSetFont(Compiler& compiler, Value& result);
void handleText(Compiler& compiler, Value& result);
void handleParagraph(Compiler& compiler, Value& result);
void handleTextWidth(Compiler& compiler, Value& result);
void handleTextClip(Compiler& compiler, Value& result);
void handleTrim(Compiler& compiler, Value& result);
void handleSetColor(Compiler& compiler, Value& result);
void handleSetFillColor(Compiler& compiler, Value& result);
void handleSetStrokeColor(Compiler& compiler, Value& result);
void handleSetLineStyle(Compiler& compiler, Value& result);
void handleLine(Compiler& compiler, Value& result);
void handleRectangle(Compiler& compiler, Value& result);
void handleCircle(Compiler& compiler, Value& result);
void handlePicture(Compiler& compiler, Value& result);
void handleNewPage(Compiler& compiler, Value& result);
void handlePageWidth(Compiler& compiler, Value& result);
void handlePageHeight(Compiler& compiler, Value& result);
void handleFixed(Compiler& compiler, Value& result);
void handleAmount(Compiler& compiler, Value& result);
void handleRound(Compiler& compiler, Value& result);
// EACH and IFBELOW work on the include stack too: compiler/Each.cpp.
void handleEach(Compiler& compiler, Value& result);
void handleIfBelow(Compiler& compiler, Value& result);
// INCLUDE works on the compiler's include stack, so its handler lives with
// it, in compiler/Include.cpp.
void handleInclude(Compiler& compiler, Value& result);

// VAR has no entry in the table: it takes a name, not an argument list.
// evaluate calls its handler, handleVar (script/VariableTable.h), directly,
// and makes the values of TRUE, FALSE and the PAGE_ constants itself.
