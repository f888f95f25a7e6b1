#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/Console.h"
#include "compiler/Path.h"
#include "compiler/CallerValues.h"
#include "compiler/Diagnostics.h"
#include "compiler/SourceFile.h"
#include "core/String.h"
#include "core/Value.h"
#include "pdf/PDFFile.h"
#include "script/ArgumentList.h"
#include "script/Evaluation.h"
#include "script/StatementTokens.h"
#include "script/Token.h"
#include "script/VariableTable.h"

// One compilation: the stack of script files being read, the directories
// searched for files, the variables, the statement's tokens, the evaluator's
// working state, the fonts loaded so far, the output document and the error
// state. There is no recovery: the first statement that reports an error
// ends the compilation and the document is not written.
class Compiler {
public:
    // A compilation that shows its page counter and escape traces on the
    // given console (standard output when none is given).
    Compiler() : Compiler(Console::standard()) {}
    explicit Compiler(Console& console) : console_(console) {}
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // Compiles the script at inputName into outputName. Failures are recorded
    // as the error message and line; the result is false when the compilation
    // stopped before the end of the script.
    bool compile(const char* outputName, const char* inputName, const String& programDirectory);

    // One pass of the compile loop: evaluates what comes next into result,
    // mostly the ';' that ended the statement before and a statement.
    void runPass(Value& result);

    // Records a failure with the current line of the file being read; a later
    // report replaces an earlier one.
    void reportError(const String& message);
    // Records a failure that no later report replaces: the enclosing
    // evaluations still finish their steps while they unwind, and their
    // follow-on messages must not hide the cause.
    void reportFatalError(const String& message);
    bool hasError() const { return failed_; }
    String errorMessage() const { return errorText_; }
    int errorLine() const { return errorLineNumber_; }

    // True while any file on the include stack has input left.
    bool hasMoreInput() const {
        // Most of the time only the main file is open.
        if (includeStack_.size() == 1) return includeStack_.front()->hasMoreInput();
        return anyFileHasInput();
    }
    // The next token of the innermost file that has input, into a token
    // whose text storage is reused, dropping included files that ran out;
    // EndOfInput when no file has any.
    void nextToken(Token& out);
    Token nextToken() {
        Token token;
        nextToken(token);
        return token;
    }
    // The kind of the token nextToken would give from the innermost file, without taking it.
    TokenKind peekKind() { return scanner().peekKind(); }
    // The scanner of the innermost file on the include stack.
    Scanner& scanner() { return includeStack_.back()->scanner(); }
    // Reads a parenthesised argument list, each argument a full evaluation;
    // false (and an error reported) when the list is malformed.
    bool parseArguments(ArgumentList& list);
    // The argument list for a command called at the current depth (its
    // arguments are evaluated one depth further in).
    ArgumentList& callArguments() { return evaluation.frame().arguments; }
    // A readable path for a file named in a script or on the command line,
    // or "" when there is none (see the search order in the .cpp). The file
    // found counts as one of the run's inputs.
    String locateFile(const String& name);
    // The path of the run's input that is the same file as the one at name
    // (through links), or "" when name is none of them.
    String inputAt(const char* name) const;
    // Whether the file at name is one the run read, or its output (as it
    // was before the run or is now, or the output's name when neither is
    // there): no run log may be written over it.
    bool isRunFile(const char* name) const;

    // Loads the script at path as the innermost file, whose tokens are read
    // next; false when it cannot be read.
    bool pushFile(const String& path);
    std::size_t includeDepth() const { return includeStack_.size(); }

    // EACH: runs the file at path once per record (see compiler/Each.cpp):
    // the file is read once and its first record bound; false when it
    // cannot be read.
    bool pushRepeatedFile(const String& path, std::unique_ptr<SourceFile::Repeat> repeat);
    // A list by its name: one the caller gave, or one a record of an EACH
    // bound (a field that is a list); null when none has the name.
    std::shared_ptr<const DataList> findList(const String& name);
    // IFBELOW is about to include file at value: warns when the same file
    // was included for the record just before, of the same EACH, at the same
    // value (a page break that did not move the position).
    void noteBelowIncluded(const String& file, const String& value);

    Console& console() { return console_; }

    // What the caller gives the script before it runs: -D NAME=VALUE in
    // order, and a --data file (empty for none); set before compile.
    std::vector<std::pair<std::string, std::string>> defines;
    std::string dataFile;
    // --list NAME=FILE: lists read from files, by name.
    std::vector<std::pair<std::string, std::string>> listFiles;
    // Values given after those (a batch record's), each as it is given.
    std::vector<CallerValue> givenValues;
    // At a VAR statement of a name the caller gave: the assignment that is
    // part of the statement is evaluated but keeps the caller's value.
    void holdCallerValue(std::uint32_t variable);
    // Whether an assignment to the variable is the held one (the hold is
    // taken then); asked before the assigned value is evaluated.
    bool takeCallerHold(std::uint32_t variable) {
        if (heldVariable_ != std::int64_t{variable}) [[likely]]
            return false;
        heldVariable_ = -1;
        return true;
    }
    // Instead of the held assignment: checks a -D value against the kind of
    // the default that would have been assigned.
    void keepCallerValue(std::uint32_t variable, const Value& assigned);
    // The statement ended: no assignment is held any more.
    void releaseCallerHold() {
        heldVariable_ = -1;
        statementOpen_ = false;
    }
    // Diagnostics for calling programs (--diagnostics, --strict): errors and
    // warnings with file, line, column and code on this stream.
    DiagnosticFormat diagnosticFormat = DiagnosticFormat::Console;
    bool strict = false;
    std::FILE* diagnosticStream = stderr;
    // A warning about the last token taken: written as a diagnostic when
    // they are asked for; under --strict the first one fails the run.
    void warn(Warning warning, const String& message);
    // The recorded error as a diagnostic (with diagnostics asked for).
    Diagnostic errorDiagnostic() const;
    // Warns about each caller value (-D) whose name the script never declared.
    void warnUndeclaredDefines();
    // Warns that whole numbers wrapped around at 32 bits: exact became wrapped.
    void warnWrapped(long long exact, int wrapped);
    // Whether the variable is one the script declared with VAR (not only a
    // caller's value): such a name hides an added function of that name.
    bool declaredByScript(std::uint32_t variable) const {
        return variable >= callerValueOf_.size() || callerValueOf_[variable] == 0 ||
               declaredByScript_[callerValueOf_[variable] - 1];
    }
    // The command whose word was the last token taken starts there (an added
    // function, whose word comes as an identifier).
    void commandStartsHere() {
        commandStart_ = lastTokenStart_;
        commandLine_ = lastTokenLine_;
    }

    // Whether the failure was the caller's, not the script's: the input or
    // output cannot be read or written, the data does not fit the script.
    bool callerFault() const { return callerFault_; }

    std::vector<Path> searchDirectories;
    VariableTable variables;
    int pagesRequested = 0;
    StatementTokens statementTokens;
    std::map<String, String> loadedFonts;
    PDFFile pdf;
    Evaluation evaluation;

private:
    bool compileScript(const char* outputName, const char* inputName, const String& programDirectory);
    bool declareCallerValues();
    DiagnosticPlace placeOf(std::uint32_t start, int line) const;
    void watchToken(const Token& out, const Scanner* scanner);
    bool pushStandardInput();
    bool anyFileHasInput() const;
    // Binds the next record of the EACH run at the top of the include stack
    // and scans its file again; false when none is left or binding failed.
    bool startNextRecord(SourceFile& file);
    // Sets the variables of the record's run: PREFIX_INDEX, PREFIX_COUNT and
    // each field's; false when a field does not fit its variable.
    bool bindRecord(const SourceFile::Repeat& repeat);
    void warnUnusedLists();

    Console& console_;
    std::vector<std::unique_ptr<SourceFile>> includeStack_;
    // The value of a pass of the compile loop, which is dropped.
    Value passValue_;
    // The files locateFile found, by device and inode, with the path found.
    std::map<std::pair<std::uint64_t, std::uint64_t>, String> inputFiles_;
    String outputName_;
    std::vector<CallerValue> callerValues_;
    // For each variable, one more than the index of the caller's value it
    // holds (0: none).
    std::vector<std::uint32_t> callerValueOf_;
    std::int64_t heldVariable_ = -1;
    bool callerFault_ = false;
    std::vector<bool> declaredByScript_;  // for each caller value
    // The caller's lists and those bound by records (PREFIX_FIELD), by name.
    struct NamedList {
        String name;
        std::shared_ptr<const DataList> list;
        std::string origin;  // the caller's, for messages; empty for a bound one
        bool used = false;
        const SourceFile::Repeat* boundBy = nullptr;  // the EACH whose record bound it
    };
    std::vector<NamedList> lists_;
    // The last IFBELOW inclusion: its file and value, and the EACH run and
    // record it was made in.
    struct {
        String file;
        String value;
        const SourceFile::Repeat* repeat = nullptr;
        std::uint32_t record = 0;
    } lastBelow_;
    // Drops the file at the top of the include stack, and with an EACH's
    // file the lists its records bound.
    void popFile();
    // The last token taken, for diagnostics.
    std::uint32_t lastTokenStart_ = 0;
    int lastTokenLine_ = 1;
    const Scanner* lastTokenScanner_ = nullptr;
    // The last command or function word taken: where its warnings point.
    std::uint32_t commandStart_ = 0;
    int commandLine_ = 1;
    bool statementOpen_ = false;
    DiagnosticPlace errorPlace_;
    std::string errorCode_;
    struct {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    } outputBefore_;
    bool failed_ = false;
    bool fatal_ = false;
    String errorText_;
    int errorLineNumber_ = 1;
};
