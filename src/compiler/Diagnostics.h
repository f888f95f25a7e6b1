#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Errors and warnings as calling programs read them: with the file, line
// and column of the token they are about, the include chain and a stable
// code. The console's own "Error on line N" stays as it is; these are
// written to standard error when --diagnostics asks for them.

enum class DiagnosticFormat { Console, Human, Json };
enum class Severity { Error, Warning };

// The warnings, each with its own code.
enum class Warning {
    PictureSkipped,      // a picture not found, unreadable or undecodable
    CharactersReplaced,  // characters the font cannot print, printed as "?"
    ParagraphCut,        // paragraph text that did not fit its rectangle
    NoValue,             // an operation that gave no value where a value was used
    RunOnStatement,      // a statement running on over a line end into a command
    Unclosed,            // a string or comment that the end of the file closed
    UnusedDefine,        // a -D name the script never declares
    NameOfFunction,      // a caller's name that is also an added function's
    Wrapped,             // whole-number arithmetic that wrapped around at 32 bits
    MissingField,        // a list's record without one of the list's fields
    UnusedList,          // a caller's list the script never goes over
    BelowAgain,          // an IFBELOW file included for two records in a row at the same value
};

// Where a diagnostic points: the token's first byte.
struct DiagnosticPlace {
    std::string file;
    int line = 0;
    int column = 0;  // in bytes, from 1
    std::string token;
    std::string sourceLine;  // the line the token is on, without its line end
    int sourceColumn = 0;    // the token's column in sourceLine (a long line is shown in part)
    // The record an EACH runs its file for ("record 4 of items"), when it is one.
    std::string record;
    // The files that include it, innermost first: file and line of the
    // INCLUDE or EACH, and the record each runs for.
    struct Includer {
        std::string file;
        int line = 0;
        std::string record;
    };
    std::vector<Includer> includedFrom;
};

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string code;
    std::string message;
    DiagnosticPlace place;
};

// The stable code of an error message (E001...), from the table of
// messages; "E000" for one the table does not know.
const char* errorCode(std::string_view message);
const char* warningCode(Warning warning);

// Writes one diagnostic in the format (nothing for Console).
void writeDiagnostic(std::FILE* out, DiagnosticFormat format, const Diagnostic& diagnostic);
