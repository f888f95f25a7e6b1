#include "script/Evaluator.h"

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "compiler/Limits.h"

#include <array>

namespace {

Value pageMetric(float metric) { return Value(ValueType::Real, String(static_cast<double>(metric))); }

[[gnu::noinline]] Value apply(TokenKind op, const Value& left, const Value& right) {
    switch (op) {
        case TokenKind::Plus: return Value::add(left, right);
        case TokenKind::Minus: return Value::subtract(left, right);
        case TokenKind::Star: return Value::multiply(left, right);
        default: return Value::divide(left, right);
    }
}

// result = apply(op, left, right), left possibly result itself; whole
// numbers added, subtracted or multiplied without a value in between.
void applyInto(Value& result, TokenKind op, const Value& left, const Value& right) {
    if (op != TokenKind::Slash && left.type() == ValueType::Integer && right.type() == ValueType::Integer) {
        const auto arithmetic = op == TokenKind::Plus    ? Value::Arithmetic::Add
                                : op == TokenKind::Minus ? Value::Arithmetic::Subtract
                                                         : Value::Arithmetic::Multiply;
        result.setInteger(Value::wrapping(arithmetic, left.integer(), right.integer()));
        return;
    }
    result = apply(op, left, right);
}

// Evaluates what follows an '=' into result and assigns it to the variable at.
void assignTo(Compiler& compiler, std::uint32_t at, Value& result);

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
            // "name =" with nothing pending: the '=' is taken at once, and
            // the variable found is the one assigned. (After a reported
            // error the evaluation ends with this token instead.)
            if (pendingOperator == TokenKind::None && !compiler.hasError() &&
                compiler.includeStack.back()->scanner().takePunctuation('=')) {
                assignTo(compiler, at, result);
                return;
            }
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
        command->handler(compiler, result);
        return;
    }
    compiler.reportError("Unexpected token");
}

// The value of an operand read in one look: a variable's own, or the
// literal's, made in scratch; nullptr for an unknown variable (reported
// token by token) or an unset one (which leaves the pending operator waiting).
// A variable's index is kept in variable.
[[gnu::always_inline]] inline const Value* operandValue(Compiler& compiler, const Scanner::Operand& operand,
                                                        Value& scratch, std::uint32_t& variable) {
    switch (operand.kind) {
        case TokenKind::Identifier: {
            const std::int64_t index = compiler.variables.find(operand.text, operand.length);
            if (index < 0) return nullptr;
            variable = static_cast<std::uint32_t>(index);
            const Value& value = compiler.variables.at(variable);
            return value.isNone() ? nullptr : &value;
        }
        case TokenKind::True: scratch.setInteger(0); break;
        case TokenKind::False: scratch.setInteger(1); break;
        case TokenKind::StringLiteral: scratch.setBytes(ValueType::Text, operand.text, operand.length); break;
        case TokenKind::IntegerLiteral:
            // Written the way "%d" writes its number, a literal is kept as
            // that number (its text is written back when asked for).
            if (operand.length <= 9 && (operand.text[0] != '0' || operand.length == 1)) {
                int number = 0;
                for (std::uint32_t i = 0; i < operand.length; ++i) number = number * 10 + (operand.text[i] - '0');
                scratch.setInteger(number);
            } else {
                scratch.setBytes(ValueType::Integer, operand.text, operand.length);
            }
            break;
        case TokenKind::RealLiteral: scratch.setBytes(ValueType::Real, operand.text, operand.length); break;
        default: scratch.setBytes(ValueType::Color, operand.text, operand.length); break;
    }
    return &scratch;
}

// Moves the scanner past an expression read in one look, as evaluatePlain says.
template <class Expression>
void takeExpression(Scanner& scanner, const Expression& e, TokenKind* takenEnd) {
    if (takenEnd) {
        scanner.takePlain(e);
        *takenEnd = e.end;
    } else {
        scanner.takePlainLeavingEnd(e);
    }
}

// evaluatePlain for an expression with parenthesised groups. Each depth of
// grouping keeps its running value (the result itself outermost, scratch
// values inside) and its pending operator; a running value is first an
// operand's own value and is built in place once an operator applies.
[[gnu::noinline]] bool evaluateGrouped(Compiler& compiler, Scanner& scanner, Value& result, TokenKind* takenEnd) {
    Scanner::GroupedExpression& e = compiler.groupedExpression;
    if (!scanner.readGrouped(e)) return false;
    // Each group stands for an evaluation one depth further in.
    if (compiler.nestingDepth + 1 + e.groupDepth > limits::maxNestingDepth) return false;
    struct Level {
        const Value* running;
        TokenKind pending;
    };
    std::array<Level, Scanner::GroupedExpression::maxGroupDepth + 1> levels;
    int level = 0;
    levels[0] = {nullptr, TokenKind::None};
    const auto store = [&](int at) -> Value& { return at == 0 ? result : compiler.groupValues[at - 1]; };
    // Takes an operand's value at the current depth; false where evaluateInto
    // parts from plain left-to-right arithmetic.
    const auto take = [&](const Value* value) {
        Level& l = levels[level];
        if (!l.running) {
            l.running = value;
            return true;
        }
        // A None between operators leaves the next one waiting.
        if (l.running->isNone()) return false;
        Value& into = store(level);
        applyInto(into, l.pending, *l.running, *value);
        l.running = &into;
        return true;
    };
    std::uint32_t lastVariable = StatementTokens::noVariable;
    for (std::uint32_t i = 0; i < e.count; ++i) {
        const Scanner::Item& item = e.items[i];
        const Value* value = nullptr;
        switch (item.kind) {
            case TokenKind::Plus:
            case TokenKind::Minus:
            case TokenKind::Star:
            case TokenKind::Slash: levels[level].pending = item.kind; continue;
            case TokenKind::OpenParen: levels[++level] = {nullptr, TokenKind::None}; continue;
            case TokenKind::CloseParen: {
                const Value* group = levels[level--].running;
                // A None group leaves the operator before it waiting.
                if (group->isNone()) return false;
                if (!levels[level].running && group == &store(level + 1)) {
                    // The group's value starts this depth: it moves out of the
                    // inner running value, which a later group reuses.
                    store(level) = *group;
                    group = &store(level);
                }
                if (!take(group)) return false;
                continue;
            }
            default: value = operandValue(compiler, item, compiler.groupOperands[i], lastVariable);
        }
        if (!value || !take(value)) return false;
    }
    if (levels[0].running != &result) result = *levels[0].running;
    if (lastVariable != StatementTokens::noVariable) compiler.statementTokens.recordVariable(lastVariable);
    takeExpression(scanner, e, takenEnd);
    return true;
}

// evaluatePlain once it is known to apply here.
[[gnu::always_inline]] inline bool plainInto(Compiler& compiler, Scanner& scanner, Value& result,
                                             TokenKind* takenEnd) {
    Scanner::PlainExpression& e = compiler.plainExpression;
    if (!scanner.readPlain(e)) [[unlikely]]
        return e.stoppedAtGroup && evaluateGrouped(compiler, scanner, result, takenEnd);

    if (e.count == 1) {
        // A lone operand: a literal's value is made in the result itself.
        const Scanner::Operand& operand = e.operands[0];
        std::uint32_t variable;
        if (operand.kind == TokenKind::Identifier) {
            const Value* value = operandValue(compiler, operand, result, variable);
            if (!value) return false;
            result = *value;
            compiler.statementTokens.recordVariable(variable);
        } else {
            operandValue(compiler, operand, result, variable);
        }
        takeExpression(scanner, e, takenEnd);
        return true;
    }

    // Each operand's value: a variable's own, or a literal's in a scratch value.
    std::array<const Value*, Scanner::PlainExpression::maxOperands> operands;
    std::uint32_t lastVariable = StatementTokens::noVariable;
    for (std::uint32_t i = 0; i < e.count; ++i) {
        operands[i] = operandValue(compiler, e.operands[i], compiler.plainOperands[i], lastVariable);
        if (!operands[i]) return false;
    }

    // The operators left to right, the running result built in place. (A
    // result given up on here is made None again by evaluateInto.)
    const Value* left = operands[0];
    for (std::uint32_t i = 1; i < e.count; ++i) {
        // A None between operators leaves the next one waiting.
        if (left->isNone()) return false;
        applyInto(result, e.operators[i - 1], *left, *operands[i]);
        left = &result;
    }

    if (lastVariable != StatementTokens::noVariable) compiler.statementTokens.recordVariable(lastVariable);
    takeExpression(scanner, e, takenEnd);
    return true;
}

// Where a plain expression may be read in one look at all: one depth further
// in is where evaluateInto would refuse, and after a reported error
// evaluations unwind a token at a time.
bool plainMayApply(const Compiler& compiler) {
    return compiler.nestingDepth < limits::maxNestingDepth && !compiler.hasError();
}

}  // namespace

[[gnu::flatten]] bool evaluatePlain(Compiler& compiler, Value& result, TokenKind* takenEnd) {
    return plainMayApply(compiler) && plainInto(compiler, compiler.includeStack.back()->scanner(), result, takenEnd);
}

[[gnu::flatten]] std::uint32_t evaluatePlainArguments(Compiler& compiler, ArgumentList& list, TokenKind& end) {
    end = TokenKind::None;
    if (!plainMayApply(compiler)) return 0;
    Scanner& scanner = compiler.includeStack.back()->scanner();
    for (std::uint32_t count = 0;; ++count) {
        Value& argument = list.appendNew();
        TokenKind argumentEnd;
        if (!plainInto(compiler, scanner, argument, &argumentEnd)) {
            list.dropLast();
            return count;
        }
        end = argumentEnd;
        if (end != TokenKind::Comma) return count + 1;
    }
}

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
    // Only its type is read before an operator fills it in whole (by a swap).
    leftOperand.setType(ValueType::None);
    TokenKind pendingOperator = TokenKind::None;
    // Most passes start with the semicolon that ended the statement before
    // and the word that starts the next: both are taken in one look, as
    // the first two steps below would take them.
    Scanner& scanner = compiler.includeStack.back()->scanner();
    Scanner::StatementHead head;
    bool dispatched = false;
    if (!compiler.hasError() && scanner.readStatementHead(head)) {
        scanner.takeStatementHead(head);
        compiler.statementTokens.clear();
        token.kind = head.kind;
        // A keyword's text is never read, so only a name's is copied; and
        // "name =" is taken here as dispatch would take it, with the
        // variable found in the bytes at hand (and kept as the identifier
        // recorded).
        if (head.kind == TokenKind::Identifier) {
            const std::int64_t index = compiler.variables.find(head.word, head.length);
            if (index >= 0 && scanner.takePunctuation('=')) {
                const auto at = static_cast<std::uint32_t>(index);
                compiler.statementTokens.recordVariable(at);
                assignTo(compiler, at, result);
                dispatched = true;
            } else {
                token.text.setPaddedBytes(head.word, head.length);  // the read slack covers the width
                compiler.statementTokens.record(token);
            }
        }
    } else {
        compiler.nextToken(token);
    }
    while (token.kind != TokenKind::EndOfInput) {
        if (!dispatched) dispatch(compiler, token, result, leftOperand, pendingOperator);
        dispatched = false;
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

namespace {
void assignTo(Compiler& compiler, std::uint32_t at, Value& result) {
    if (!evaluatePlain(compiler, result, nullptr)) evaluateInto(compiler, result);
    if (compiler.hasError()) {
        result.reset();
        return;
    }
    compiler.variables.assign(at, result);
}
}  // namespace
