#include "script/Evaluator.h"

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "script/OneLook.h"
#include "script/TokenSpelling.h"

namespace {

Value pageMetric(float metric) { return Value(ValueType::Real, String(static_cast<double>(metric))); }

ValueType literalType(TokenKind kind) {
    switch (kind) {
        case TokenKind::StringLiteral: return ValueType::Text;
        case TokenKind::RealLiteral: return ValueType::Real;
        case TokenKind::ColorLiteral: return ValueType::Color;
        default: return ValueType::Integer;
    }
}

// TRUE, FALSE, and integer literals written the way "%d" writes their
// number, are kept as that number (its text is written back when asked for,
// the same bytes); false for any other literal.
bool literalNumber(TokenKind kind, const char* text, std::uint32_t length, Value& out) {
    if (kind == TokenKind::True || kind == TokenKind::False) {
        out.setInteger(kind == TokenKind::True ? 0 : 1);
        return true;
    }
    if (kind != TokenKind::IntegerLiteral || length > 9 || length == 0 || (text[0] == '0' && length > 1)) return false;
    int number = 0;
    for (std::uint32_t i = 0; i < length; ++i) number = number * 10 + (text[i] - '0');
    out.setInteger(number);
    return true;
}

[[gnu::noinline]] Value apply(TokenKind op, const Value& left, const Value& right) {
    switch (op) {
        case TokenKind::Plus: return Value::add(left, right);
        case TokenKind::Minus: return Value::subtract(left, right);
        case TokenKind::Star: return Value::multiply(left, right);
        default: return Value::divide(left, right);
    }
}

// Evaluates what follows an '=' into result and assigns it to the variable at.
void assignTo(Compiler& compiler, std::uint32_t at, Value& result) {
    // Taken before the value is evaluated: a VAR inside it (a statement
    // running on without its ';') must not take the hold away.
    const bool held = compiler.takeCallerHold(at);
    evaluateInto(compiler, result);
    if (compiler.hasError()) {
        result.reset();
        return;
    }
    if (held) compiler.keepCallerValue(at, result);
    else storeAssignment(compiler, at, result);
}

// Whether the next token is certainly an '=', seen in the bytes at hand
// without scanning (false when that cannot be told so).
bool equalsFollows(const Scanner& scanner) {
    const Scanner::BytesAtHand bytes = scanner.bytesAtHand();
    if (bytes.next >= bytes.tokenLimit) return false;
    int lines = 0;
    const char* p = spelling::skipSeparators(bytes.next, bytes.end, lines);
    return p && *p == '=';
}

// Acts on one token as the dispatch table says; result and the pending
// operator are the caller's evaluation state.
void dispatch(Compiler& compiler, Token& token, Value& result, Value& leftOperand, TokenKind& pendingOperator) {
    switch (token.kind) {
        case TokenKind::StringLiteral:
        case TokenKind::IntegerLiteral:
        case TokenKind::RealLiteral:
        case TokenKind::ColorLiteral:
        case TokenKind::True:
        case TokenKind::False: literalValue(token.kind, token.text, result); return;
        case TokenKind::Identifier: {
            const std::int64_t index = compiler.variables.find(token.text);
            // An added function's word, called, where no VAR of the script
            // has made it a variable's name.
            if (index < 0 || !compiler.declaredByScript(static_cast<std::uint32_t>(index)))
                if (const TokenKind added = addedWordKind(token.text);
                    added != TokenKind::Identifier && compiler.peekKind() == TokenKind::OpenParen) {
                    compiler.commandStartsHere();
                    commandFor(added)->handler(compiler, result);
                    return;
                }
            if (index < 0) {
                compiler.reportError("Unknown identifier found");
                return;
            }
            const auto at = static_cast<std::uint32_t>(index);
            // A name that an '=' follows, with no operator waiting, is
            // assigned at once: the value it would give is replaced by the
            // assignment before anything reads it (and a long text would be
            // copied for nothing). The variable found is the target.
            if (pendingOperator == TokenKind::None && equalsFollows(compiler.scanner())) {
                compiler.statementTokens.recordVariable(at);
                return;
            }
            result = compiler.variables.at(at);
            return;
        }
        case TokenKind::Comma: compiler.reportError("Unexpected ',' found"); return;
        case TokenKind::Semicolon: endStatement(compiler); return;
        case TokenKind::OpenParen:
            evaluateInto(compiler, result);
            compiler.nextToken(token);
            if (token.kind != TokenKind::CloseParen) compiler.reportError("Expected ')' token");
            return;
        case TokenKind::Plus:
        case TokenKind::Minus:
        case TokenKind::Star:
        case TokenKind::Slash:
            // The left operand takes the result (a swap, so that no text is copied).
            leftOperand.swap(result);
            result.reset();
            pendingOperator = token.kind;
            return;
        case TokenKind::Equals: assign(compiler, result); return;
        case TokenKind::PageWidthConstant: result = pageMetric(compiler.pdf.pageWidth()); return;
        case TokenKind::PageHeightConstant: result = pageMetric(compiler.pdf.pageHeight()); return;
        case TokenKind::PageCentreConstant: result = pageMetric(compiler.pdf.pageCentre()); return;
        case TokenKind::Var: handleVar(compiler); return;
        default: break;
    }
    if (const Command* command = commandFor(token.kind)) {
        command->handler(compiler, result);
        return;
    }
    compiler.reportError("Unexpected token");
}

}  // namespace

void literalValue(TokenKind kind, const char* text, std::uint32_t length, Value& out) {
    if (!literalNumber(kind, text, length, out)) out.setBytes(literalType(kind), text, length);
}

void literalValue(TokenKind kind, String& text, Value& out) {
    if (!literalNumber(kind, text.c_str(), text.length(), out)) out.takeText(literalType(kind), text);
}

void endStatement(Compiler& compiler) {
    compiler.statementTokens.clear();
    compiler.releaseCallerHold();
}

void storeAssignment(Compiler& compiler, std::uint32_t variable, const Value& value) {
    compiler.variables.assign(variable, value);
}

bool applyOperator(TokenKind op, const Value& left, const Value& right, Value& result, long long* exactResult) {
    // Whole numbers added, subtracted or multiplied without a value in between.
    if (op != TokenKind::Slash && left.type() == ValueType::Integer && right.type() == ValueType::Integer) {
        const auto arithmetic = op == TokenKind::Plus    ? Value::Arithmetic::Add
                                : op == TokenKind::Minus ? Value::Arithmetic::Subtract
                                                         : Value::Arithmetic::Multiply;
        const long long a = left.integer();
        const long long b = right.integer();
        const long long exact = op == TokenKind::Plus ? a + b : op == TokenKind::Minus ? a - b : a * b;
        const int wrapped = Value::wrapping(arithmetic, static_cast<int>(a), static_cast<int>(b));
        result.setInteger(wrapped);
        if (exactResult) *exactResult = exact;
        return exact != wrapped;
    }
    result = apply(op, left, right);
    return false;
}

void evaluateInto(Compiler& compiler, Value& result) {
    // Most expressions are plain: read in one look, with the same result.
    if (!evaluateInOneLook(compiler, result)) evaluateTokens(compiler, result);
}

void evaluateTokens(Compiler& compiler, Value& result) {
    result.reset();
    Evaluation::Level level(compiler.evaluation);
    if (level.tooDeep()) {
        compiler.reportFatalError("Expression nested too deeply");
        return;
    }
    // The token and left operand of this depth are kept by the evaluation,
    // so that their storage serves every evaluation at this depth.
    Evaluation::Frame& frame = compiler.evaluation.frame();
    Token& token = frame.token;
    Value& leftOperand = frame.leftOperand;
    // Only its type is read before an operator fills it in whole (by a swap).
    leftOperand.setType(ValueType::None);
    TokenKind pendingOperator = TokenKind::None;
    compiler.nextToken(token);
    while (token.kind != TokenKind::EndOfInput) {
        dispatch(compiler, token, result, leftOperand, pendingOperator);
        if (compiler.hasError()) return;
        const bool stop = spelling::endsPass(compiler.peekKind());
        if (!stop) compiler.nextToken(token);
        if (!result.isNone() && !leftOperand.isNone() && pendingOperator != TokenKind::None) {
            if (long long exact = 0; applyOperator(pendingOperator, leftOperand, result, result, &exact))
                compiler.warnWrapped(exact, result.integer());
            leftOperand.setType(ValueType::None);
            pendingOperator = TokenKind::None;
        }
        if (stop) break;
    }
}

void assign(Compiler& compiler, Value& result) {
    const StatementTokens& tokens = compiler.statementTokens;
    if (!tokens.hasIdentifier()) {
        compiler.reportError("Invalid left hand side parameter for assignment operator");
        result.reset();
        return;
    }
    const std::int64_t index = tokens.lastVariable() != StatementTokens::noVariable
                                   ? tokens.lastVariable()
                                   : compiler.variables.find(tokens.lastIdentifier());
    if (index < 0) {
        compiler.reportError("Unknown identifier found");
        result.reset();
        return;
    }
    assignTo(compiler, static_cast<std::uint32_t>(index), result);
}
