/*
 * Finds the stable code for an error message or a warning, and writes a finished diagnostic as
 * text or as one line of JSON. errorCode searches a table by the wording of the message, so a
 * message reworded where it is reported has to change here too, or it falls back to E000.
 * warningCode indexes a second table by the enum's value. writeDiagnostic chooses the writer; the
 * writers look up no code: the JSON one prints the code the diagnostic carries, the human one
 * prints none.
 */
#include "compiler/Diagnostics.h"

#include <nlohmann/json.hpp>

#include <array>

namespace {

// Every error message with its code, in the order of the table of messages
// in docs/language.md. A message that carries a name matches by the text
// before it; the longer of two such beginnings comes first.
struct CodedMessage {
    const char* code;
    std::string_view text;
    // With false the whole message must equal text, so such a message cannot have a name or number
    // added to its end and keep its code.
    bool prefix;
};

// The first match from the top wins, so the order matters. "Unable to open input file 'a'" begins
// with the texts of both E002 and E001, and gets E002 because that stands first. Likewise the
// exact text of E033 has to stay above E049, whose prefix it begins with.
constexpr std::array codedMessages = {
    CodedMessage{"E002", "Unable to open input file '", true},
    CodedMessage{"E001", "Unable to open input file ", true},
    CodedMessage{"E003", "Maximum include depth reached", false},
    CodedMessage{"E004", "Unexpected token", false},
    CodedMessage{"E005", "Unexpected ',' found", false},
    CodedMessage{"E006", "Expected '(' token", false},
    CodedMessage{"E007", "Expected ')' token", false},
    CodedMessage{"E008", "Expected ',' or ')' token", false},
    CodedMessage{"E009", "Expression nested too deeply", false},
    CodedMessage{"E010", "Identifier expected", false},
    CodedMessage{"E011", "Unknown identifier found", false},
    CodedMessage{"E012", "Invalid left hand side parameter for assignment operator", false},
    CodedMessage{"E013", "No page available for operation", false},
    CodedMessage{"E014", "Invalid amount of parameters for NewPage(2) statement", false},
    CodedMessage{"E015", "Invalid amount of arguments for SetFont(2) statement", false},
    CodedMessage{"E016", "Invalid amount of arguments for LoadFont(1) statement", false},
    CodedMessage{"E017", "Invalid amount of arguments for Text(4) or Text(5) statement", false},
    CodedMessage{"E018", "Incorrect amount of arguments for Paragraph(6) statement", false},
    CodedMessage{"E019", "Incorrect amount of arguments for TextWidth(1) function", false},
    CodedMessage{"E020", "Incorrect amount of arguments for TextClip(2) function", false},
    CodedMessage{"E021", "Incorrect amount of arguments for Trim(2) function", false},
    CodedMessage{"E022", "Invalid amount of arguments for SetColor(1) statement", false},
    CodedMessage{"E023", "Invalid amount of arguments for SetFillColor(1) statement", false},
    CodedMessage{"E024", "Invalid amount of arguments for SetStrokeColor(1) statement", false},
    CodedMessage{"E025", "Invalid amount of arguments for SetLineStyle(3) statement", false},
    CodedMessage{"E026", "Invalid amount of arguments for Line(4) statement", false},
    CodedMessage{"E027", "Invalid amount of arguments for Rectangle(4) or Rectangle(5) statement", false},
    CodedMessage{"E028", "Invalid amount of arguments for Circle(3) or Circle(4) statement", false},
    CodedMessage{"E029", "Invalid amount of arguments for Picture(3), Picture(4) or Picture(5) function", false},
    CodedMessage{"E030", "Incorrect amount of arguments for PageWidth(0) function", false},
    CodedMessage{"E031", "Incorrect amount of arguments for PageHeight(0) function", false},
    CodedMessage{"E032", "Incorrect amount of arguments for Include(1) function", false},
    CodedMessage{"E033", "Unable to add new page. Unknown page size", false},
    CodedMessage{"E034", "Unable to set font: Unknown font", false},
    CodedMessage{"E035", "Unable to set font: System Error.", false},
    CodedMessage{"E036", "Unable to set font: No page available for operation", false},
    CodedMessage{"E037", "File '", true},
    CodedMessage{"E038", "Unable to load font:", true},
    CodedMessage{"E039", "Invalid color value: ", true},
    CodedMessage{"E040", "System Error: Unable to call PDFFile.printInRectangle", false},
    CodedMessage{"E042", "Unable to save output to file: it is the input file '", true},
    CodedMessage{"E041", "Unable to save output to file", false},
    CodedMessage{"E043", "Out of memory", false},
    CodedMessage{"E044", "Unable to open '", true},  // ...': too many open files
    CodedMessage{"E045", "Input file '", true},       // ...' changed while it was read
    CodedMessage{"E046", "Unable to read data file '", true},
    CodedMessage{"E047", "-D ", true},  // a value that is not the kind of its VAR default
    CodedMessage{"E048", "Unable to create PDF object", false},
    CodedMessage{"E049", "Unable to add new page. ", true},
    CodedMessage{"E050", "Unable to set character encoding", false},
    CodedMessage{"E051", "Unable to set font: PDF not open", false},
    CodedMessage{"E052", "Incorrect amount of arguments for Fixed(2), Fixed(3) or Fixed(4) function", false},
    CodedMessage{"E053", "Incorrect amount of arguments for Amount(2), Amount(3) or Amount(4) function", false},
    CodedMessage{"E054", "Incorrect amount of arguments for Round(2) function", false},
    CodedMessage{"E055", "Fixed needs a number", false},
    CodedMessage{"E056", "Amount needs a whole number of units", false},
    CodedMessage{"E057", "Round needs a number", false},
    CodedMessage{"E058", "Decimals must be a whole number from 0 to 10", false},
    CodedMessage{"E059", "Incorrect amount of arguments for Each(3) function", false},
    CodedMessage{"E060", "Incorrect amount of arguments for IfBelow(3) function", false},
    CodedMessage{"E061", "Unknown list '", true},
    CodedMessage{"E062", "Invalid prefix '", true},
    CodedMessage{"E063", "Each needs a list or a count of 0 or more", true},
    CodedMessage{"E064", "List ", true},  // ..., record K, field F: the script's default for ... / ... has a field named
    CodedMessage{"E065", "Unable to read list file '", true},
    CodedMessage{"E066", "IfBelow needs two numbers", false},
};

// Indexed by the value of Warning: PictureSkipped is 0 and gives W001, BelowAgain is 11 and gives
// W012. A new warning goes at the end of both the enum and this table, with the size raised; put
// in the middle, it would shift the codes after it.
constexpr std::array<const char*, 12> warningCodes = {"W001", "W002", "W003", "W004", "W005", "W006",
                                                      "W007", "W008", "W009", "W010", "W011", "W012"};

void writeHuman(std::FILE* out, const Diagnostic& d) {
    const DiagnosticPlace& at = d.place;
    const char* severity = d.severity == Severity::Error ? "error" : "warning";
    if (at.file.empty()) {  // about the command line, no place in a script
        std::fprintf(out, "quorlin: %s: %s\n", severity, d.message.c_str());
        return;
    }
    std::fprintf(out, "%s:%d:%d: %s: %s\n", at.file.c_str(), at.line, at.column, severity, d.message.c_str());
    if (!at.sourceLine.empty()) {
        // sourceColumn is used, not column, because sourceLine may be just a part of a long line.
        // At 5, the loop writes four characters and then comes the caret; the two spaces that end
        // this format match the indent of the line above. The padding stops at the line's length:
        // with 3 bytes and column 10, the caret comes fourth.
        std::fprintf(out, "  %s\n  ", at.sourceLine.c_str());
        // The caret stands under the token's first byte; a tab before it
        // stays a tab, so that the two lines line up.
        for (int i = 1; i < at.sourceColumn && static_cast<std::size_t>(i - 1) < at.sourceLine.size(); ++i)
            std::fputc(at.sourceLine[static_cast<std::size_t>(i - 1)] == '\t' ? '\t' : ' ', out);
        std::fputs("^\n", out);
    }
    if (!at.record.empty()) std::fprintf(out, "  in %s\n", at.record.c_str());
    // The parentheses come only with a record: "included from a:12 (record 4 of items)", else
    // "included from a:12".
    for (const DiagnosticPlace::Includer& by : at.includedFrom)
        std::fprintf(out, "  included from %s:%d%s%s%s\n", by.file.c_str(), by.line, by.record.empty() ? "" : " (",
                     by.record.c_str(), by.record.empty() ? "" : ")");
}

void writeJson(std::FILE* out, const Diagnostic& d) {
    const DiagnosticPlace& at = d.place;
    // Made an array explicitly, since a default json value is null: a diagnostic outside any
    // include then prints [] for its chain.
    nlohmann::ordered_json chain = nlohmann::ordered_json::array();
    for (const DiagnosticPlace::Includer& by : at.includedFrom) {
        nlohmann::ordered_json entry = {{"file", by.file}, {"line", by.line}};
        if (!by.record.empty()) entry["record"] = by.record;
        chain.push_back(std::move(entry));
    }
    // ordered_json keeps the keys in the order written here. These eight are in every object,
    // empty or 0 where nothing is known; record follows them only when it is set.
    nlohmann::ordered_json object = {
        {"severity", d.severity == Severity::Error ? "error" : "warning"},
        {"code", d.code},
        {"message", d.message},
        {"file", at.file},
        {"line", at.line},
        {"column", at.column},
        {"token", at.token},
        {"included_from", chain},
    };
    if (!at.record.empty()) object["record"] = at.record;
    // Bytes that are no UTF-8 (a Windows-1252 script) are replaced, so that
    // the line is always JSON.
    const std::string text = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // dump escapes line breaks and NUL bytes inside strings, so each diagnostic is exactly one
    // line and c_str() cuts nothing off.
    std::fprintf(out, "%s\n", text.c_str());
}

}  // namespace

// substr stops at the message's own length, so a message shorter than a prefix just fails to
// match. The result points to a string literal and stays valid.
const char* errorCode(std::string_view message) {
    for (const CodedMessage& m : codedMessages)
        if (m.prefix ? message.substr(0, m.text.size()) == m.text : message == m.text) return m.code;
    return "E000";
}

const char* warningCode(Warning warning) { return warningCodes[static_cast<std::size_t>(warning)]; }

void writeDiagnostic(std::FILE* out, DiagnosticFormat format, const Diagnostic& diagnostic) {
    if (format == DiagnosticFormat::Human) writeHuman(out, diagnostic);
    else if (format == DiagnosticFormat::Json) writeJson(out, diagnostic);
    // Flushed each time so that a program reading through a pipe gets the diagnostic at once, not
    // when a buffer fills.
    std::fflush(out);
}
