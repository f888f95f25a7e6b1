#include "script/Evaluator.h"

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "compiler/Limits.h"

namespace {

Value pageMetric(float metric) { return Value(ValueType::Real, String(static_cast<double>(metric))); }

Value apply(TokenKind op, const Value& left, const Value& right) {
    switch (op) {
        case TokenKind::Plus: return Value::add(left, right);
        case TokenKind::Minus: return Value::subtract(left, right);
        case TokenKind::Star: return Value::multiply(left, right);
        default: return Value::divide(left, right);
    }
}

// Keeps the nesting depth counted on every path out of an evaluation.
class NestingGuard {
public:
    explicit NestingGuard(Compiler& compiler) : compiler_(compiler) { ++compiler_.nestingDepth; }
    ~NestingGuard() { --compiler_.nestingDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool tooDeep() const { return compiler_.nestingDepth > limits::maxNestingDepth; }

private:
    Compiler& compiler_;
};

// Acts on one token as the dispatch table says; result and the pending
// operator are the caller's evaluation state.
void dispatch(Compiler& compiler, Token& token, Value& result, Value& leftOperand, TokenKind& pendingOperator) {
    switch (token.kind) {
        // The token's text goes into the value (see takeText).
        case TokenKind::StringLiteral: result.takeText(ValueType::Text, token.text); return;
        case TokenKind::IntegerLiteral: result.takeText(ValueType::Integer, token.text); return;
        case TokenKind::RealLiteral: result.takeText(ValueType::Real, token.text); return;
        case TokenKind::ColorLiteral: result.takeText(ValueType::Color, token.text); return;
        case TokenKind::Identifier: {
            const std::int64_t index = compiler.variables.find(token.text);
            if (index < 0) {
                compiler.reportError("Unknown identifier found");
                return;
            }
            const auto at = static_cast<std::uint32_t>(index);
            result = compiler.variables.at(at);
            return;
        }
        case TokenKind::Comma: compiler.reportError("Unexpected ',' found"); return;
        case TokenKind::Semicolon: compiler.statementTokens.clear(); return;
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
        case TokenKind::True: result.setInteger(0); return;
        case TokenKind::False: result.setInteger(1); return;
        case TokenKind::PageWidthConstant: result = pageMetric(compiler.pdf.pageWidth()); return;
        case TokenKind::PageHeightConstant: result = pageMetric(compiler.pdf.pageHeight()); return;
        case TokenKind::PageCentreConstant: result = pageMetric(compiler.pdf.pageCentre()); return;
        case TokenKind::Var: handleVar(compiler); return;
        default: break;
    }
    if (const Command* command = commandFor(token.kind)) {
        Value value = command->handler(compiler);
        if (command->form == CommandForm::Function) result = std::move(value);
        return;
    }
    compiler.reportError("Unexpected token");
}

}  // namespace

Value evaluate(Compiler& compiler) {
    Value result;
    evaluateInto(compiler, result);
    return result;
}

void evaluateInto(Compiler& compiler, Value& result) {
    result.reset();
    NestingGuard guard(compiler);
    if (guard.tooDeep()) {
        compiler.reportFatalError("Expression nested too deeply");
        return;
    }
    // The token and left operand of this depth are kept by the compiler, so
    // that their storage serves every evaluation at this depth.
    Compiler::EvaluationFrame& frame = compiler.frameAt(compiler.nestingDepth);
    Token& token = frame.token;
    Value& leftOperand = frame.leftOperand;
    leftOperand.reset();
    TokenKind pendingOperator = TokenKind::None;
    compiler.nextToken(token);
    while (token.kind != TokenKind::EndOfInput) {
        dispatch(compiler, token, result, leftOperand, pendingOperator);
        if (compiler.hasError()) return;
        const bool stop = !compiler.nextTokenUnlessPassEnds(token);
        if (!result.isNone() && !leftOperand.isNone() && pendingOperator != TokenKind::None) {
            result = apply(pendingOperator, leftOperand, result);
            leftOperand.setType(ValueType::None);
            pendingOperator = TokenKind::None;
        }
        if (stop) break;
    }
}

void assign(Compiler& compiler, Value& result) {
    const String* target = compiler.statementTokens.lastIdentifier();
    if (!target) {
        compiler.reportError("Invalid left hand side parameter for assignment operator");
        result.reset();
        return;
    }
    const std::int64_t index = compiler.variables.find(*target);
    if (index < 0) {
        compiler.reportError("Unknown identifier found");
        result.reset();
        return;
    }
    const auto at = static_cast<std::uint32_t>(index);
    evaluateInto(compiler, result);
    if (compiler.hasError()) {
        result.reset();
        return;
    }
    compiler.variables.assign(at, result);
}
