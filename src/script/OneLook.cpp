#include "script/OneLook.h"

#include <array>
#include <cstdint>

#include "compiler/Compiler.h"
#include "script/Evaluator.h"
#include "script/TokenSpelling.h"

using namespace spelling;

namespace {

// An operand as read: its kind and its text in the bytes at hand.
struct Operand {
    TokenKind kind;
    const char* text;
    std::uint32_t length;
};

// A plain expression as read: whether the ';' that ends a statement came
// first, the name that an '=' before it assigns it to, its operands and the
// operators between them, where the last operand ends and the line feeds
// before that, and the token that ends the expression, where it ends and
// the line feeds up to there.
struct PlainExpression {
    static constexpr std::size_t maxOperands = Evaluation::maxPlainOperands;
    bool endsStatement = false;
    bool assigns = false;
    Operand target;
    std::array<Operand, maxOperands> operands;
    std::array<TokenKind, maxOperands - 1> operators;
    std::uint32_t count = 0;
    const char* lastOperandEnd = nullptr;
    int linesBeforeEnd = 0;
    TokenKind end = TokenKind::None;
    const char* afterEnd = nullptr;
    int lines = 0;
};

// Reads the operand that starts at p into operand, spelt as the scanner
// spells its tokens; the position after it, or nullptr when no plain operand
// starts at p.
const char* readOperand(const char* p, Operand& operand) {
    const char* start = p;
    switch (classOf(*p)) {
        case ByteClass::Letter:
            p = wordEnd(p + 1, walkAtHand);
            operand.kind = keywordKind(start, static_cast<std::uint32_t>(p - start));
            if (operand.kind != TokenKind::Identifier && operand.kind != TokenKind::True &&
                operand.kind != TokenKind::False)
                return nullptr;
            break;
        case ByteClass::Digit: p = numberEnd(p + 1, walkAtHand, operand.kind); break;
        case ByteClass::Hash:
            p = hexEnd(p + 1, walkAtHand);
            operand.kind = TokenKind::ColorLiteral;
            ++start;  // the text is without the '#'
            break;
        case ByteClass::Quote:
            p = plainStringRun(++start);
            if (*p != '"') return nullptr;  // an escape, a line break, a NUL, or bytes still to be read
            operand.kind = TokenKind::StringLiteral;
            operand.text = start;
            operand.length = static_cast<std::uint32_t>(p - start);
            return p + 1;
        default: return nullptr;
    }
    operand.text = start;
    operand.length = static_cast<std::uint32_t>(p - start);
    return p;
}

// Reads, at the start of a statement, the name and '=' of an assignment into
// e; the position after the '=', or p when no assignment starts at p (and
// nullptr when a call does, which is never plain).
const char* readTarget(const char* p, const Scanner::BytesAtHand& bytes, int& lines, PlainExpression& e) {
    if (classOf(*p) != ByteClass::Letter) return p;
    const char* end = wordEnd(p + 1, walkAtHand);
    if (end >= bytes.tokenLimit) return nullptr;
    int linesAfter = lines;
    const char* next = skipSeparators(end, bytes.end, linesAfter);
    if (!next || *next == '(') return nullptr;
    if (*next != '=') return p;
    const auto length = static_cast<std::uint32_t>(end - p);
    if (keywordKind(p, length) != TokenKind::Identifier) return nullptr;
    e.assigns = true;
    e.target = {TokenKind::Identifier, p, length};
    lines = linesAfter;
    return next + 1;
}

// Reads the plain expression at the start of the bytes at hand, and at the
// start of a pass the ';' that ended the statement before and the name and
// '=' of an assignment before it; false when what comes there is anything
// else or is not all at hand.
bool readPlain(const Scanner::BytesAtHand& bytes, bool statement, PlainExpression& e) {
    int lines = 0;
    const char* p = bytes.next;
    if (statement) {
        p = skipSeparators(p, bytes.end, lines);
        if (p && *p == ';') {
            e.endsStatement = true;
            p = skipSeparators(p + 1, bytes.end, lines);
        }
        if (!p || !(p = readTarget(p, bytes, lines, e))) return false;
    }
    for (;;) {
        p = skipSeparators(p, bytes.end, lines);
        if (!p) return false;
        p = readOperand(p, e.operands[e.count]);
        if (!p || p >= bytes.tokenLimit) return false;
        ++e.count;
        e.lastOperandEnd = p;
        e.linesBeforeEnd = lines;
        p = skipSeparators(p, bytes.end, lines);
        if (!p) return false;
        const TokenKind kind = punctuationKinds[byteValue(*p)];
        if (endsPass(kind)) {
            e.end = kind;
            e.afterEnd = p + 1;
            e.lines = lines;
            return true;
        }
        if (!isOperator(kind) || e.count == PlainExpression::maxOperands) return false;
        e.operators[e.count - 1] = kind;
        ++p;
    }
}

// The value of an operand: a variable's own, or a literal's, made in
// scratch; nullptr for a variable that is unknown (reported token by token)
// or holds no value (which leaves an operator waiting). A variable's index
// is kept in variable.
const Value* operandValue(Compiler& compiler, const Operand& operand, Value& scratch, std::uint32_t& variable) {
    if (operand.kind != TokenKind::Identifier) {
        literalValue(operand.kind, operand.text, operand.length, scratch);
        return &scratch;
    }
    const std::int64_t index = compiler.variables.find(operand.text, operand.length);
    if (index < 0) return nullptr;
    variable = static_cast<std::uint32_t>(index);
    const Value& value = compiler.variables.at(variable);
    return value.isNone() ? nullptr : &value;
}

}  // namespace

bool evaluateInOneLook(Compiler& compiler, Value& result, TokenKind* takenEnd) {
    Evaluation& evaluation = compiler.evaluation;
    // One depth further in is where the token by token evaluation would
    // refuse, and after a reported error evaluations unwind a token at a time.
    if (!evaluation.oneLook || evaluation.depth() >= limits::maxNestingDepth || compiler.hasError()) return false;
    Scanner& scanner = compiler.scanner();
    // Statements start, after the ';' that ended the one before, where
    // evaluations are nested in nothing: at a pass of the compile loop.
    PlainExpression e;
    if (!readPlain(scanner.bytesAtHand(), evaluation.depth() == 0, e)) return false;

    // An assignment's value is evaluated one depth further in, and its
    // target must be a variable.
    const bool assigns = e.assigns;
    std::uint32_t target = 0;
    if (assigns) {
        if (evaluation.depth() + 1 >= limits::maxNestingDepth) return false;
        const std::int64_t index = compiler.variables.find(e.target.text, e.target.length);
        if (index < 0) return false;
        target = static_cast<std::uint32_t>(index);
    }

    std::uint32_t lastVariable = assigns ? target : StatementTokens::noVariable;
    if (e.count == 1) {
        // A lone operand: a literal's value is made in the result itself.
        const Value* value = operandValue(compiler, e.operands[0], result, lastVariable);
        if (!value) return false;
        if (value != &result) result = *value;
    } else {
        std::array<const Value*, PlainExpression::maxOperands> operands;
        for (std::uint32_t i = 0; i < e.count; ++i) {
            operands[i] = operandValue(compiler, e.operands[i], evaluation.plainOperands[i], lastVariable);
            if (!operands[i]) return false;
        }
        // The operators left to right, the running result built in place.
        const Value* left = operands[0];
        for (std::uint32_t i = 1; i < e.count; ++i) {
            // A None between operators leaves the next one waiting.
            if (left->isNone()) return false;
            if (long long exact = 0; applyOperator(e.operators[i - 1], *left, *operands[i], result, &exact))
                compiler.warnWrapped(exact, result.integer());
            left = &result;
        }
    }
    // The ';' empties the statement's tokens before its names are recorded.
    if (e.endsStatement) endStatement(compiler);
    if (lastVariable != StatementTokens::noVariable) compiler.statementTokens.recordVariable(lastVariable);
    if (assigns) storeAssignment(compiler, target, result);
    if (takenEnd) {
        scanner.advance(e.afterEnd, e.lines);
        *takenEnd = e.end;
    } else {
        scanner.advance(e.lastOperandEnd, e.linesBeforeEnd);
    }
    return true;
}
