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
        case TokenKind::StringLiteral: result.set(ValueType::Text, std::move(token.text)); return;
        case TokenKind::IntegerLiteral: result.set(ValueType::Integer, std::move(token.text)); return;
        case TokenKind::RealLiteral: result.set(ValueType::Real, std::move(token.text)); return;
        case TokenKind::ColorLiteral: result.set(ValueType::Color, std::move(token.text)); return;
        case TokenKind::Identifier: {
            const std::int64_t index = compiler.variables.find(token.text);
            if (index < 0) {
                compiler.reportError("Unknown identifier found");
                return;
            }
            const auto at = static_cast<std::uint32_t>(index);
            result.set(compiler.variables.typeAt(at), compiler.variables.valueAt(at));
            return;
        }
        case TokenKind::Comma: compiler.reportError("Unexpected ',' found"); return;
        case TokenKind::Semicolon: compiler.statementTokens.clear(); return;
        case TokenKind::OpenParen:
            result = evaluate(compiler);
            compiler.nextToken(token);
            if (token.kind != TokenKind::CloseParen) compiler.reportError("Expected ')' token");
            return;
        case TokenKind::Plus:
        case TokenKind::Minus:
        case TokenKind::Star:
        case TokenKind::Slash:
            leftOperand = result;
            result = Value();
            pendingOperator = token.kind;
            return;
        case TokenKind::Equals: result = assign(compiler); return;
        case TokenKind::True: result.set(ValueType::Integer, "0"); return;
        case TokenKind::False: result.set(ValueType::Integer, "1"); return;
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
    NestingGuard guard(compiler);
    // Every path returns result itself, so it is built in the caller's place.
    Value result;
    if (guard.tooDeep()) {
        compiler.reportFatalError("Expression nested too deeply");
        return result;
    }
    Value leftOperand;
    TokenKind pendingOperator = TokenKind::None;
    Token token = compiler.nextToken();
    while (token.kind != TokenKind::EndOfInput) {
        dispatch(compiler, token, result, leftOperand, pendingOperator);
        if (compiler.hasError()) return result;
        const bool stop = !compiler.nextTokenUnlessPassEnds(token);
        if (!result.isNone() && !leftOperand.isNone() && pendingOperator != TokenKind::None) {
            result = apply(pendingOperator, leftOperand, result);
            leftOperand.setType(ValueType::None);
            pendingOperator = TokenKind::None;
        }
        if (stop) break;
    }
    return result;
}

Value assign(Compiler& compiler) {
    const auto& target = compiler.statementTokens.lastIdentifier();
    if (!target) {
        compiler.reportError("Invalid left hand side parameter for assignment operator");
        return Value();
    }
    const std::int64_t index = compiler.variables.find(*target);
    if (index < 0) {
        compiler.reportError("Unknown identifier found");
        return Value();
    }
    const auto at = static_cast<std::uint32_t>(index);
    Value rhs = evaluate(compiler);
    if (compiler.hasError()) return Value();
    compiler.variables.setValueAt(at, rhs.text());
    compiler.variables.setTypeAt(at, rhs.type());
    return rhs;
}
