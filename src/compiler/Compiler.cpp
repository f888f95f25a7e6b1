#include "compiler/Compiler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/ResourceError.h"
#include "core/SharedInputs.h"

#include "pdf/OutputFile.h"

#include "script/Evaluator.h"
#include "script/OneLook.h"

namespace {

// The commands that only ever start a statement (they give no value), so
// that one first on its line inside a running statement means a missing ';'.
bool startsStatementOnly(TokenKind kind) {
    switch (kind) {
        case TokenKind::NewPage:
        case TokenKind::SetFont:
        case TokenKind::Text:
        case TokenKind::Paragraph:
        case TokenKind::SetColor:
        case TokenKind::SetFillColor:
        case TokenKind::SetStrokeColor:
        case TokenKind::SetLineStyle:
        case TokenKind::Line:
        case TokenKind::Rectangle:
        case TokenKind::Circle:
        case TokenKind::Picture:
        case TokenKind::Include:
        case TokenKind::Var: return true;
        default: return false;
    }
}

using DeviceAndInode = std::pair<std::uint64_t, std::uint64_t>;

// A candidate is usable when it opens for reading as a regular file. A
// candidate that cannot be opened for want of descriptors ends the run:
// counting it as missing would skip a picture or font without a word.
bool canOpen(const String& path, const String& name, DeviceAndInode& identity) {
    const int fd = SourceFile::openRegular(path);
    if (fd < 0) {
        throwIfExhausted(errno, name);
        return false;
    }
    struct stat info {};
    fstat(fd, &info);
    identity = {info.st_dev, info.st_ino};
    ::close(fd);
    return true;
}

String inDirectory(const String& directory, const String& name) { return directory + "/" + name; }

}  // namespace

void Compiler::reportError(const String& message) {
    if (fatal_) return;
    failed_ = true;
    errorText_ = message;
    if (!includeStack_.empty()) errorLineNumber_ = includeStack_.back()->line();
    if (diagnosticFormat != DiagnosticFormat::Console) [[unlikely]] {
        errorPlace_ = placeOf(lastTokenStart_, lastTokenLine_);
        errorCode_ = errorCode(message.view());
    }
}

DiagnosticPlace Compiler::placeOf(std::uint32_t start, int line) const {
    DiagnosticPlace place;
    if (includeStack_.empty()) return place;
    const SourceFile& file = *includeStack_.back();
    place.file = std::string(file.fileName().view());
    place.line = line;
    place.sourceLine = file.lineAt(start, place.column, place.sourceColumn);
    // The token, as the scanner reads it where it starts.
    Scanner scanner;
    const std::string& text = place.sourceLine;
    const std::size_t from = static_cast<std::size_t>(place.sourceColumn - 1);
    if (from < text.size()) {
        scanner.init(text.data() + from, static_cast<std::uint32_t>(text.size() - from), nullptr);
        Token token;
        scanner.scanToken(token);
        if (token.kind == TokenKind::StringLiteral || token.kind == TokenKind::ColorLiteral) {
            place.token = text.substr(from, 1);  // the quote or '#'
            place.token += std::string(token.text.view());
            if (token.kind == TokenKind::StringLiteral) place.token += '"';
        } else {
            place.token = std::string(token.text.view());
            if (place.token.empty() && token.kind != TokenKind::EndOfInput) place.token = text.substr(from, 1);
        }
    }
    const auto recordOf = [](const SourceFile& f) {
        if (!f.repeat) return std::string();
        return "record " + std::to_string(f.repeat->started) + " of " + std::string(f.repeat->listName.view());
    };
    place.record = recordOf(file);
    for (std::size_t i = includeStack_.size() - 1; i-- > 0;)
        place.includedFrom.push_back(DiagnosticPlace::Includer{std::string(includeStack_[i]->fileName().view()),
                                                               includeStack_[i]->line(), recordOf(*includeStack_[i])});
    return place;
}

void Compiler::warn(Warning warning, const String& message) {
    if (failed_) return;
    // A command's warning is about the command; the others are about the
    // token just taken, or (a caller's value) about no place in a script.
    const bool aboutCommand = warning == Warning::PictureSkipped || warning == Warning::CharactersReplaced ||
                              warning == Warning::ParagraphCut || warning == Warning::NoValue;
    const DiagnosticPlace place = warning == Warning::UnusedDefine || warning == Warning::NameOfFunction ||
                                          warning == Warning::UnusedList || warning == Warning::MissingField
                                      ? DiagnosticPlace{}
                                  : aboutCommand                  ? placeOf(commandStart_, commandLine_)
                                                                  : placeOf(lastTokenStart_, lastTokenLine_);
    if (strict) {
        reportFatalError(message);
        errorPlace_ = place;
        errorCode_ = warningCode(warning);
        return;
    }
    if (diagnosticFormat == DiagnosticFormat::Console) return;
    writeDiagnostic(diagnosticStream, diagnosticFormat,
                    Diagnostic{Severity::Warning, warningCode(warning), std::string(message.view()), place});
}

Diagnostic Compiler::errorDiagnostic() const {
    return Diagnostic{Severity::Error, errorCode_, std::string(errorText_.view()), errorPlace_};
}

void Compiler::warnUndeclaredDefines() {
    for (std::size_t i = 0; i < callerValues_.size(); ++i)
        if (callerValues_[i].typedByDefault && !declaredByScript_[i])
            warn(Warning::UnusedDefine, String(callerValues_[i].origin.c_str()) + ": the script never declares " +
                                            callerValues_[i].name.c_str());
}

void Compiler::warnWrapped(long long exact, int wrapped) {
    warn(Warning::Wrapped, String("Whole numbers wrapped around at 32 bits: ") + String(std::to_string(exact).c_str()) +
                               " became " + String(wrapped) + " (for money, beyond 21,474,836.47 in cents)");
}

void Compiler::reportFatalError(const String& message) {
    reportError(message);
    fatal_ = true;
}

bool Compiler::anyFileHasInput() const {
    for (auto it = includeStack_.rbegin(); it != includeStack_.rend(); ++it)
        if ((*it)->hasMoreInput() || (*it)->hasRecordsLeft()) return true;
    return false;
}

// Search order: an absolute name only under its own name; otherwise the
// directory of the file being read, the name as given (relative to the
// working directory), then the search directories from the last added.
// Candidates are opened with backslashes read as '/'.
String Compiler::locateFile(const String& name) {
    const String native = Path::native(name);
    DeviceAndInode identity;
    const auto found = [&](const String& path) {
        inputFiles_.emplace(identity, path);
        return path;
    };
    if (Path(name).isAbsolute()) return canOpen(native, name, identity) ? found(native) : String();

    if (!includeStack_.empty()) {
        const String current = Path::native(includeStack_.back()->fileName());
        const int separator = current.rfind("/");
        const String candidate =
            separator < 0 ? native : inDirectory(current.substr(0, static_cast<std::uint32_t>(separator)), native);
        if (canOpen(candidate, name, identity)) return found(candidate);
    }
    if (canOpen(native, name, identity)) return found(native);
    for (auto it = searchDirectories.rbegin(); it != searchDirectories.rend(); ++it) {
        const String candidate = inDirectory(it->text(), native);
        if (canOpen(candidate, name, identity)) return found(candidate);
    }
    return String();
}

String Compiler::inputAt(const char* name) const {
    dev_t device;
    ino_t inode;
    if (!OutputFile::existingFile(name, device, inode)) return String();
    const auto input = inputFiles_.find({device, inode});
    return input == inputFiles_.end() ? String() : input->second;
}

void Compiler::nextToken(Token& out) {
    Scanner* scanner = &includeStack_.back()->scanner();
    if (!scanner->hasMoreInput()) {
        if (!anyFileHasInput()) {
            out.kind = TokenKind::EndOfInput;
            out.text = "-1";
            return;
        }
        // Included files that ran out are dropped here, when the next token
        // is wanted; some file has input, so the main file always stays. An
        // EACH's file with records left runs again for the next one instead.
        while (!includeStack_.back()->hasMoreInput()) {
            if (includeStack_.back()->hasRecordsLeft()) {
                if (startNextRecord(*includeStack_.back())) break;
                if (failed_) {
                    out.kind = TokenKind::EndOfInput;
                    out.text = "-1";
                    return;
                }
            }
            popFile();
        }
        scanner = &includeStack_.back()->scanner();
    }
    scanner->scanToken(out);
    statementTokens.record(out);
    // Only a run that tells warnings or places keeps track of tokens.
    if (diagnosticFormat != DiagnosticFormat::Console || strict) [[unlikely]]
        watchToken(out, scanner);
}

void Compiler::watchToken(const Token& out, const Scanner* scanner) {
    // A statement command first on its line while the statement before
    // still runs (no ';' since it, in the same file): a ';' is missing.
    const bool runsOn = statementOpen_ && out.line != lastTokenLine_ && scanner == lastTokenScanner_ &&
                        startsStatementOnly(out.kind);
    lastTokenStart_ = out.start;
    lastTokenLine_ = out.line;
    lastTokenScanner_ = scanner;
    if (static_cast<int>(out.kind) >= static_cast<int>(TokenKind::LoadFont)) {  // a command or function word
        commandStart_ = out.start;
        commandLine_ = out.line;
    }
    statementOpen_ = out.kind != TokenKind::Semicolon;
    if (runsOn)
        warn(Warning::RunOnStatement, String("The statement before runs on into this line: is a ';' missing before ") +
                                          out.text + "?");
    if (out.unclosed)
        warn(Warning::Unclosed, out.kind == TokenKind::StringLiteral
                                    ? "String literal not closed before the end of the file"
                                    : "Comment not closed before the end of the file");
}

bool Compiler::pushFile(const String& path) {
    auto file = std::make_unique<SourceFile>();
    const auto changed = [this](const String& name) {
        reportFatalError(String("Input file '") + name + "' changed while it was read");
    };
    if (!file->load(path, &console_, changed)) return false;
    includeStack_.push_back(std::move(file));
    return true;
}

bool Compiler::parseArguments(ArgumentList& list) {
    list.clear();
    Token& token = evaluation.frame().argumentToken;
    nextToken(token);
    if (token.kind != TokenKind::OpenParen) {
        reportError("Expected '(' token");
        return false;
    }
    // Most arguments are plain, read in one look with the token after them.
    // A ')' right after the '(' is an empty list; a plain first argument is
    // none, and is read before that is asked (the look that asks leaves the
    // next token peeked, where no reading in one look applies).
    for (bool first = true;; first = false) {
        Value& argument = list.appendNew();
        if (!evaluateInOneLook(*this, argument, &token.kind)) {
            if (first && peekKind() == TokenKind::CloseParen) {
                list.dropLast();
                nextToken(token);
                return true;
            }
            evaluateTokens(*this, argument);
            nextToken(token);
        }
        if (token.kind != TokenKind::Comma && token.kind != TokenKind::CloseParen) {
            reportError("Expected ',' or ')' token");
            return false;
        }
        if (token.kind == TokenKind::CloseParen) return true;
    }
}

void Compiler::runPass(Value& result) { evaluateInto(*this, result); }

bool Compiler::compile(const char* outputName, const char* inputName, const String& programDirectory) {
    // Running out of memory or descriptors anywhere ends the run like any
    // other error: reported, the run log written, no document.
    bool finished = false;
    try {
        finished = compileScript(outputName, inputName, programDirectory);
    } catch (const std::bad_alloc&) {
        pdf.close();
        reportFatalError("Out of memory");
    } catch (const ResourceError& error) {
        pdf.close();
        reportFatalError(error.what());
    } catch (const InputChanged& changed) {
        pdf.close();
        reportFatalError(changed.message());
    }
    // The scripts are closed: their descriptors may be what the run log needs.
    includeStack_.clear();
    return finished;
}

bool Compiler::isRunFile(const char* name) const {
    if (!inputAt(name).empty()) return true;  // a script, font or picture the run read
    struct stat file {};
    if (stat(name, &file) == 0) {
        if (outputBefore_.exists && file.st_dev == outputBefore_.device && file.st_ino == outputBefore_.inode)
            return true;  // the output as it was before the run
        struct stat output {};
        return stat(outputName_.c_str(), &output) == 0 && output.st_dev == file.st_dev && output.st_ino == file.st_ino;
    }
    // Neither is there yet: the same name in the same folder.
    struct stat output {};
    if (lstat(outputName_.c_str(), &output) == 0) return false;
    const auto split = [](const String& path) {
        const int slash = path.rfind("/");
        return slash < 0 ? std::pair<String, String>(".", path)
                         : std::pair<String, String>(slash == 0 ? String("/") : path.substr(0, static_cast<std::uint32_t>(slash)),
                                                     path.substr(static_cast<std::uint32_t>(slash) + 1,
                                                                 path.length() - static_cast<std::uint32_t>(slash) - 1));
    };
    const auto [folder, last] = split(name);
    const auto [outputFolder, outputLast] = split(outputName_);
    struct stat a {};
    struct stat b {};
    return last == outputLast && stat(folder.c_str(), &a) == 0 && stat(outputFolder.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Compiler::pushStandardInput() {
    // Read whole first: a pipe has no length to read it by.
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        if (bytes.size() >= UINT32_MAX) return false;
    }
    auto file = std::make_unique<SourceFile>();
    file->loadBytes("-", bytes, &console_);
    includeStack_.push_back(std::move(file));
    return true;
}

bool Compiler::declareCallerValues() {
    callerValues_.clear();
    if (!dataFile.empty()) {
        std::string problem;
        if (!readDataFile(dataFile, callerValues_, problem)) {
            reportError(String("Unable to read data file '") + dataFile.c_str() + "': " + problem.c_str());
            callerFault_ = true;
            return false;
        }
    }
    for (const auto& [name, file] : listFiles) {
        auto list = std::make_shared<DataList>();
        std::string problem;
        if (!readListFile(file, *list, problem)) {
            reportError(String("Unable to read list file '") + file.c_str() + "': " + problem.c_str());
            callerFault_ = true;
            return false;
        }
        callerValues_.push_back(CallerValue{name, Value(), false, "--list " + name + "=" + file, std::move(list)});
    }
    for (const auto& [name, text] : defines)
        callerValues_.push_back(CallerValue{name, Value(ValueType::Text, String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size()))),
                                            true, "-D " + name + "=" + text, nullptr});
    for (const CallerValue& value : givenValues) callerValues_.push_back(value);
    callerValueOf_.clear();
    declaredByScript_.assign(callerValues_.size(), false);
    lists_.clear();
    lastBelow_ = {};
    for (std::uint32_t i = 0; i < callerValues_.size(); ++i) {
        const String name = String::fromBytes(callerValues_[i].name.data(), static_cast<std::uint32_t>(callerValues_[i].name.size()));
        if (callerValues_[i].list) {  // a list is no variable: EACH finds it by its name
            if (addedWordKind(name) != TokenKind::Identifier)
                warn(Warning::NameOfFunction, String(callerValues_[i].origin.c_str()) + ": the list " + name +
                                                  " has the name of a function; a call of it still calls the function");
            std::erase_if(lists_, [&](const NamedList& l) { return l.name.toUpper() == name.toUpper(); });
            lists_.push_back(NamedList{name, callerValues_[i].list, callerValues_[i].origin, false, nullptr});
            continue;
        }
        if (const TokenKind added = addedWordKind(name); added != TokenKind::Identifier)
            warn(Warning::NameOfFunction,
                 String(callerValues_[i].origin.c_str()) + ": " +
                     String(std::string(addedWordSpellings[static_cast<std::size_t>(static_cast<int>(added) - firstAddedKind)]).c_str()) +
                     " is a function; a call of it still calls the function, unless the script declares the name with VAR");
        const std::uint32_t variable = variables.declare(name);
        variables.assign(variable, callerValues_[i].value);
        if (callerValueOf_.size() <= variable) callerValueOf_.resize(variable + 1, 0);
        callerValueOf_[variable] = i + 1;  // a name given twice: the later value holds
    }
    return true;
}

void Compiler::holdCallerValue(std::uint32_t variable) {
    heldVariable_ = variable < callerValueOf_.size() && callerValueOf_[variable] ? std::int64_t{variable} : -1;
    if (heldVariable_ >= 0) declaredByScript_[callerValueOf_[variable] - 1] = true;
}

void Compiler::keepCallerValue(std::uint32_t variable, const Value& assigned) {
    const CallerValue& given = callerValues_[callerValueOf_[variable] - 1];
    const ValueType kind = assigned.type();
    if (!given.typedByDefault || (kind != ValueType::Integer && kind != ValueType::Real)) return;
    const std::string text(variables.at(variable).text().view());
    if (!isNumberOfKind(text, kind)) {
        reportFatalError(String(given.origin.c_str()) + ": the script's default for " + given.name.c_str() + " is " +
                         (kind == ValueType::Integer ? "a whole number" : "a number") + ", and this value is not one");
        callerFault_ = true;
        return;
    }
    Value typed(kind, variables.at(variable).text());
    variables.assign(variable, typed);
}

bool Compiler::compileScript(const char* outputName, const char* inputName, const String& programDirectory) {
    pagesRequested = 0;
    outputName_ = outputName;
    struct stat output {};
    outputBefore_.exists = stat(outputName, &output) == 0;
    outputBefore_.device = output.st_dev;
    outputBefore_.inode = output.st_ino;
    failed_ = false;
    fatal_ = false;
    errorText_ = "";
    searchDirectories.emplace_back(programDirectory);

    callerFault_ = false;
    heldVariable_ = -1;
    const bool standardInput = std::strcmp(inputName, "-") == 0;
    if (!(standardInput ? pushStandardInput() : pushFile(locateFile(inputName)))) {
        reportError(String("Unable to open input file ") + inputName);
        callerFault_ = true;
        return false;
    }

    if (!pdf.open(outputName)) {
        reportError("Unable to create PDF object");
        return false;
    }
    if (!pdf.setEncoding("WinAnsiEncoding")) {
        reportError("Unable to set character encoding");
        return false;
    }
    statementTokens.clear();
    variables.clear();
    if (!declareCallerValues()) return false;

    for (;;) {
        if (!hasMoreInput()) {
            warnUndeclaredDefines();
            warnUnusedLists();
            if (failed_) {
                pdf.close();
                return true;
            }
            // The PDF must never replace a script, font or picture the run read.
            if (const String input = std::strcmp(outputName, "-") == 0 ? String() : inputAt(outputName);
                !input.empty()) {
                pdf.close();
                reportError(String("Unable to save output to file: it is the input file '") + input + "'");
                callerFault_ = true;
                return true;
            }
            const bool saved = pdf.save();
            pdf.close();
            if (!saved) {
                // A document that cannot be PDF/A says why; any other failure is the file's.
                const String why = pdf.saveProblem();
                reportError(why.empty() ? String("Unable to save output to file") : why);
                callerFault_ = true;
            }
            return true;
        }
        // A statement's value is dropped: one that held a long text (a long
        // literal assigned, say) must not keep its memory for the whole run.
        // (The evaluation starts from None itself.)
        passValue_.releaseLongText();
        runPass(passValue_);
        if (failed_) {
            pdf.close();
            return false;
        }
    }
}
