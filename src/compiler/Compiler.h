#pragma once

#include <map>
#include <memory>
#include <vector>

#include "compiler/Path.h"
#include "compiler/SourceFile.h"
#include "core/String.h"
#include "core/Value.h"
#include "pdf/PDFFile.h"
#include "script/ArgumentList.h"
#include "script/StatementTokens.h"
#include "script/Token.h"
#include "script/VariableTable.h"

// One compilation: the stack of script files being read, the directories
// searched for files, the variables, the statement's tokens, the fonts
// loaded so far, the output document and the error state. There is no
// recovery: the first statement that reports an error ends the compilation
// and the document is not written.
class Compiler {
public:
    Compiler() = default;
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // Compiles the script at inputName into outputName. Failures are recorded
    // as the error message and line; the result is false when the compilation
    // stopped before the end of the script.
    bool compile(const char* outputName, const char* inputName, const String& programDirectory);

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
        if (includeStack.size() == 1) return includeStack.front()->hasMoreInput();
        return anyFileHasInput();
    }
    // The next token of the innermost file that has input, dropping included
    // files that ran out; EndOfInput when no file has any.
    Token nextToken();
    // The same, into a token whose text storage is reused.
    void nextToken(Token& out);
    // The kind of the token nextToken would give from the innermost file, without taking it.
    TokenKind peekKind();
    // Takes the next token into out as nextToken does, unless peekKind says
    // it ends an evaluation pass (a comma, closing parenthesis or
    // semicolon); false then, with the token left unread.
    bool nextTokenUnlessPassEnds(Token& out);
    // Reads a parenthesised argument list, each argument a full evaluation;
    // false (and an error reported) when the list is malformed.
    bool parseArguments(ArgumentList& list);
    // A readable path for a file named in a script or on the command line,
    // or "" when there is none (see the search order in the .cpp). The file
    // found counts as one of the run's inputs.
    String locateFile(const String& name);
    // The path of the run's input that is the same file as the one at name
    // (through links), or "" when name is none of them.
    String inputAt(const char* name) const;

    // Pushes a loaded file; its tokens are read next.
    void pushFile(std::unique_ptr<SourceFile> file) { includeStack.push_back(std::move(file)); }
    std::size_t includeDepth() const { return includeStack.size(); }

    std::vector<std::unique_ptr<SourceFile>> includeStack;
    std::vector<Path> searchDirectories;
    VariableTable variables;
    int pagesRequested = 0;
    StatementTokens statementTokens;
    std::map<String, String> loadedFonts;
    PDFFile pdf;
    // How deeply evaluations are nested right now.
    int nestingDepth = 0;

    // What an evaluation at one depth works with: its token, its left
    // operand, and the token and values of a command call's argument list.
    // One frame per depth, kept for the whole compilation, so that their
    // storage is reused.
    struct EvaluationFrame {
        Token token;
        Value leftOperand;
        Token argumentToken;
        ArgumentList arguments;
    };
    // Scratch room of evaluatePlain: the expression read and its literals' values.
    Scanner::PlainExpression plainExpression;
    std::array<Value, Scanner::PlainExpression::maxOperands> plainOperands;
    // The same for an expression with groups, and the running values of its groups.
    Scanner::GroupedExpression groupedExpression;
    std::array<Value, Scanner::GroupedExpression::maxItems> groupOperands;
    std::array<Value, Scanner::GroupedExpression::maxGroupDepth> groupValues;

    // The argument list for a command called at the current depth (its
    // arguments are evaluated one depth further in).
    ArgumentList& callArguments() { return frameAt(nestingDepth).arguments; }
    EvaluationFrame& frameAt(int depth) {
        const auto at = static_cast<std::size_t>(depth);
        if (at >= frameCount_) addFrames(at);
        return frames_[at];
    }

private:
    bool anyFileHasInput() const;
    void addFrames(std::size_t upTo);
    // Frames of evaluation depths, room for every depth reserved up front,
    // so that a frame never moves.
    std::vector<EvaluationFrame> frames_;
    std::size_t frameCount_ = 0;  // frames_.size(), without a division
    // The value of a pass of the compile loop, which is dropped.
    Value passValue_;
    // The files locateFile found, by device and inode, with the path found.
    std::map<std::pair<std::uint64_t, std::uint64_t>, String> inputFiles_;
    bool failed_ = false;
    bool fatal_ = false;
    String errorText_;
    int errorLineNumber_ = 1;
};
