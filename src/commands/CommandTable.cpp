/*
 * Holds the built-in commands in one constexpr table and gives the handlers their shared opening
 * steps. A static_assert proves the table complete, and byKind then indexes it by keyword kind, so
 * that commandFor needs one subtraction and one read. A handler passes its own kind to
 * readArguments, which takes the entry, tests for a page, has the compiler parse the argument list
 * and tests the count. The page test depends on compiler.pagesRequested, which handleNewPage
 * raises.
 */
#include "commands/CommandTable.h"

#include "compiler/Compiler.h"

namespace {

// Sets bit n for each accepted count n: counts({4, 5}) gives 16 + 32 = 48, and accepts(5) then
// finds bit 5 set. A count must lie from 0 to 31; another makes the shift invalid and stops the
// constexpr table from compiling.
constexpr std::uint32_t counts(std::initializer_list<int> accepted) {
    std::uint32_t bits = 0;
    for (int n : accepted) bits |= 1u << n;
    return bits;
}

// The order of entries is free, since lookups go through byKind. The size is written out, so a new
// command needs a larger number as well as its entry. The last field is false for commands that
// may run before the first NEWPAGE.
constexpr std::array<Command, 24> commands = {{
    {TokenKind::LoadFont, handleLoadFont, counts({1, 2}), "Invalid amount of arguments for LoadFont(1) statement", true},
    {TokenKind::SetFont, handleSetFont, counts({2}), "Invalid amount of arguments for SetFont(2) statement", true},
    {TokenKind::Text, handleText, counts({4, 5}), "Invalid amount of arguments for Text(4) or Text(5) statement", true},
    {TokenKind::SetLineStyle, handleSetLineStyle, counts({3}),
     "Invalid amount of arguments for SetLineStyle(3) statement", true},
    {TokenKind::Line, handleLine, counts({4}), "Invalid amount of arguments for Line(4) statement", true},
    {TokenKind::Rectangle, handleRectangle, counts({4, 5}),
     "Invalid amount of arguments for Rectangle(4) or Rectangle(5) statement", true},
    {TokenKind::Circle, handleCircle, counts({3, 4}),
     "Invalid amount of arguments for Circle(3) or Circle(4) statement", true},
    {TokenKind::NewPage, handleNewPage, counts({2}), "Invalid amount of parameters for NewPage(2) statement", false},
    {TokenKind::Picture, handlePicture, counts({3, 4, 5}),
     "Invalid amount of arguments for Picture(3), Picture(4) or Picture(5) function", true},
    {TokenKind::SetColor, handleSetColor, counts({1}), "Invalid amount of arguments for SetColor(1) statement", true},
    {TokenKind::SetFillColor, handleSetFillColor, counts({1}),
     "Invalid amount of arguments for SetFillColor(1) statement", true},
    {TokenKind::SetStrokeColor, handleSetStrokeColor, counts({1}),
     "Invalid amount of arguments for SetStrokeColor(1) statement", true},
    {TokenKind::TextWidth, handleTextWidth, counts({1}), "Incorrect amount of arguments for TextWidth(1) function",
     true},
    {TokenKind::Paragraph, handleParagraph, counts({6}), "Incorrect amount of arguments for Paragraph(6) statement",
     true},
    {TokenKind::PageWidth, handlePageWidth, counts({0}), "Incorrect amount of arguments for PageWidth(0) function",
     true},
    {TokenKind::PageHeight, handlePageHeight, counts({0}),
     "Incorrect amount of arguments for PageHeight(0) function", true},
    {TokenKind::Trim, handleTrim, counts({1, 2}), "Incorrect amount of arguments for Trim(2) function", false},
    {TokenKind::TextClip, handleTextClip, counts({2}), "Incorrect amount of arguments for TextClip(2) function",
     true},
    {TokenKind::Include, handleInclude, counts({1}), "Incorrect amount of arguments for Include(1) function", false},
    {TokenKind::Fixed, handleFixed, counts({2, 3, 4}),
     "Incorrect amount of arguments for Fixed(2), Fixed(3) or Fixed(4) function", false},
    {TokenKind::Amount, handleAmount, counts({2, 3, 4}),
     "Incorrect amount of arguments for Amount(2), Amount(3) or Amount(4) function", false},
    {TokenKind::Round, handleRound, counts({2}), "Incorrect amount of arguments for Round(2) function", false},
    {TokenKind::Each, handleEach, counts({3}), "Incorrect amount of arguments for Each(3) function", false},
    {TokenKind::IfBelow, handleIfBelow, counts({3}), "Incorrect amount of arguments for IfBelow(3) function", false},
}};

// Every keyword that is neither a constant, TRUE/FALSE nor VAR is a
// command, and so is every added word.
constexpr bool everyCommandKeywordListed() {
    for (int kind = firstKeywordKind; kind <= lastAddedKind; ++kind) {
        // Kinds between the two ranges are passed over, so they need no entry.
        if (kind > lastKeywordKind && kind < firstAddedKind) continue;
        const auto k = static_cast<TokenKind>(kind);
        const bool languageKeyword = k == TokenKind::True || k == TokenKind::False || k == TokenKind::Var ||
                                     k == TokenKind::PageWidthConstant || k == TokenKind::PageHeightConstant ||
                                     k == TokenKind::PageCentreConstant;
        int found = 0;
        for (const Command& c : commands) found += c.kind == k ? 1 : 0;
        // A missing entry gives 0 and a doubled one 2; both stop the build, as does an entry for a
        // language keyword such as VAR.
        if (found != (languageKeyword ? 0 : 1)) return false;
    }
    return true;
}
static_assert(everyCommandKeywordListed(), "every command keyword needs exactly one table entry");

// Commands by kind, for a dispatch without a search.
constexpr std::array<const Command*, lastAddedKind - firstKeywordKind + 1> byKind = [] {
    // Starts as all nulls, so a kind without an entry stays null. A second entry of one kind would
    // silently replace the first here, which the check above rules out. The pointers stay valid
    // because commands has static storage.
    std::array<const Command*, lastAddedKind - firstKeywordKind + 1> table{};
    for (const Command& c : commands) table[static_cast<std::size_t>(static_cast<int>(c.kind) - firstKeywordKind)] = &c;
    return table;
}();

}  // namespace

const Command* commandFor(TokenKind kind) {
    const int k = static_cast<int>(kind);
    // Tested before the difference becomes an unsigned index: a kind just below the first would
    // otherwise turn into a huge one.
    if (k < firstKeywordKind || k > lastAddedKind) return nullptr;
    return byKind[static_cast<std::size_t>(k - firstKeywordKind)];
}

bool readArguments(Compiler& compiler, TokenKind kind, ArgumentList& args) {
    // The kind must have a table entry, as the result is used without a null test.
    const Command& command = *commandFor(kind);
    if (command.needsPage && compiler.pagesRequested == 0) {
        compiler.reportError("No page available for operation");
        return false;
    }
    compiler.parseArguments(args);
    if (!command.accepts(args.count())) {
        compiler.reportError(command.countMessage);
        return false;
    }
    // A None argument is an operation that gave no value (a number times a
    // text), or a variable never assigned: the command goes on as before.
    if (compiler.diagnosticFormat != DiagnosticFormat::Console || compiler.strict) [[unlikely]]
        for (std::uint32_t i = 0; i < args.count(); ++i)
            if (args.at(i).isNone()) {
                compiler.warn(Warning::NoValue, String("Argument ") + String(static_cast<int>(i + 1)) +
                                                    " has no value (an operation of a number and a text, or a "
                                                    "variable never assigned)");
                // Only the first such argument is named, and the warning does not stop the
                // command.
                break;
            }
    return true;
}
