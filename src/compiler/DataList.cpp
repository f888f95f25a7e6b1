/*
 * Turns JSON arrays, JSON Lines and CSV text into a DataList of records with named fields.
 * readListFile loads the file and picks the reader by extension; both JSON forms go through
 * listFromJson, which hands each object to addFields, and addFields calls itself for a nested
 * object and listFromJson for an array inside a record. readCsvList fills the list on its own and
 * leaves the values as text. A reader that fails may leave a half-filled list, so use the list
 * only after true.
 */
#include "compiler/DataList.h"

#include <csv.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include "compiler/CallerValues.h"
#include "compiler/JsonTree.h"
#include "script/Token.h"

// The casts matter: isdigit and isalnum are undefined for a negative char, which a byte of UTF-8
// text can be. The keyword lookup comes last, when the text is known to hold just letters, digits
// and _.
bool isScriptName(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return keywordKind(name.data(), static_cast<std::uint32_t>(name.size())) == TokenKind::Identifier;
}

namespace {

void noteField(DataList& list, const std::string& name) {
    for (const std::string& known : list.fieldNames)
        if (known == name) return;
    list.fieldNames.push_back(name);
}

// Adds the fields of an object to a record, nested objects flattened.
bool addFields(const JsonValue& object, const std::string& prefix, DataList& list, DataRecord& record,
               std::string& problem) {
    for (const auto& [key, value] : object.members) {
        // Key b inside object a gives a_b. The joined name is the one tested below, so the key 1
        // is refused at the top level but accepted inside a, as a_1. An object without members
        // adds no field.
        const std::string name = prefix.empty() ? key : prefix + "_" + key;
        if (value.kind == JsonValue::Object) {
            if (!addFields(value, name, list, record, problem)) return false;
            continue;
        }
        if (!isScriptName(name)) {
            problem = "\"" + name + "\" is not a name a script can use (letters, digits and _, not first a digit, "
                      "no keyword)";
            return false;
        }
        DataField field{name, Value(ValueType::Text, String()), nullptr};
        if (value.kind == JsonValue::Array) {
            // The inner list collects field names of its own, apart from those of the outer list;
            // field.value stays the empty Text.
            auto inner = std::make_shared<DataList>();
            if (!listFromJson(value, *inner, problem)) return false;
            field.list = std::move(inner);
        } else if (!scalarValue(value, field.value, problem, name)) {
            return false;
        }
        noteField(list, name);
        record.fields.push_back(std::move(field));
    }
    return true;
}

}  // namespace

// Numbers keep the text they were written with; just the kind is chosen here. On false, out is
// left as it was.
bool scalarValue(const JsonValue& value, Value& out, std::string& problem, const std::string& name) {
    switch (value.kind) {
        case JsonValue::Null: out = Value(ValueType::Text, String()); return true;
        case JsonValue::Text:
            out = Value(ValueType::Text, String::fromBytes(value.text.data(), static_cast<std::uint32_t>(value.text.size())));
            return true;
        case JsonValue::Number: {
            // A whole number beyond 32 bits is kept as a Real, as the
            // language reads such a literal.
            const bool integer = value.whole && isNumberOfKind(value.text, ValueType::Integer);
            out = Value(integer ? ValueType::Integer : ValueType::Real,
                        String::fromBytes(value.text.data(), static_cast<std::uint32_t>(value.text.size())));
            return true;
        }
        default:
            problem = "the value of \"" + name + "\" is " + (value.kind == JsonValue::Boolean ? "true or false" : "a list") +
                      ", not a text or number";
            return false;
    }
}

// Elements may mix: [5, {"a": 1}] gives one record with the field value and one with the field a.
// An empty array is a list without records, not an error.
bool listFromJson(const JsonValue& array, DataList& list, std::string& problem) {
    std::size_t row = 0;
    for (const JsonValue& element : array.items) {
        ++row;
        DataRecord record;
        record.row = row;
        if (element.kind == JsonValue::Object) {
            if (!addFields(element, "", list, record, problem)) return false;
        } else if (element.kind == JsonValue::Array) {
            problem = "element " + std::to_string(row) + " is a list inside a list";
            return false;
        } else {
            DataField field{"value", Value(), nullptr};
            if (!scalarValue(element, field.value, problem, "value")) return false;
            noteField(list, "value");
            record.fields.push_back(std::move(field));
        }
        list.records.push_back(std::move(record));
    }
    return true;
}

namespace {

// end has to be given in lower case, as only the bytes of text are folded: X.CSV ends with .csv.
bool endsWith(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != end[i]) return false;
    return true;
}

struct CsvRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
};

}  // namespace

bool readCsvList(const std::string& text, DataList& list, std::string& problem) {
    csv_parser parser{};
    // Strict mode makes a misplaced quote an error, and CSV_STRICT_FINI does the same for a quoted
    // field still open at the end of the text.
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
    CsvRows rows;
    const auto onField = [](void* bytes, std::size_t length, void* data) {
        static_cast<CsvRows*>(data)->row.emplace_back(bytes ? static_cast<const char*>(bytes) : "", length);
    };
    const auto onRow = [](int, void* data) {
        auto* r = static_cast<CsvRows*>(data);
        r->rows.push_back(std::move(r->row));
        r->row.clear();
    };
    // csv_parse stops short at an error, so a count below the text's size means failure. csv_fini
    // hands over a last row that has no line end.
    const bool parsed = csv_parse(&parser, text.data(), text.size(), onField, onRow, &rows) == text.size() &&
                        csv_fini(&parser, onField, onRow, &rows) == 0;
    csv_free(&parser);
    if (!parsed) {
        problem = "row " + std::to_string(rows.rows.size() + 1) + ": " + csv_strerror(csv_error(&parser));
        return false;
    }
    if (rows.rows.empty()) {
        problem = "row 1: no header";
        return false;
    }
    std::vector<std::string> header = rows.rows[0];
    // A UTF-8 byte order mark would otherwise count as part of the first name and make it invalid.
    if (!header.empty() && header[0].compare(0, 3, "\xEF\xBB\xBF") == 0) header[0].erase(0, 3);
    for (const std::string& name : header)
        if (!isScriptName(name)) {
            problem = "row 1: \"" + name + "\" is not a name a script can use";
            return false;
        }
    list.fieldNames = header;
    list.typedByDefault = true;
    for (std::size_t r = 1; r < rows.rows.size(); ++r) {
        const std::vector<std::string>& fields = rows.rows[r];
        // More fields than names is an error, fewer is not: under a header of three names, the row
        // a,b gets an empty third field.
        if (fields.size() > header.size()) {
            problem = "row " + std::to_string(r + 1) + ": " + std::to_string(fields.size()) + " fields, the header has " +
                      std::to_string(header.size());
            return false;
        }
        DataRecord record;
        // Row 1 is the header, so index r is row r + 1. Rows are counted as the parser reports
        // them: libcsv leaves out blank lines, and a quoted field with line breaks is still part
        // of one row.
        record.row = r + 1;
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string& field = i < fields.size() ? fields[i] : std::string();
            record.fields.push_back(
                DataField{header[i], Value(ValueType::Text, String::fromBytes(field.data(), static_cast<std::uint32_t>(field.size()))),
                          nullptr});
        }
        list.records.push_back(std::move(record));
    }
    return true;
}

bool readListFile(const std::string& path, DataList& list, std::string& problem) {
    std::string text;
    if (!readCallerFile(path, text, problem)) return false;
    if (endsWith(path, ".csv")) return readCsvList(text, list, problem);
    if (endsWith(path, ".jsonl")) {
        std::size_t line = 0;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string one = text.substr(start, end - start);
            start = end + 1;
            ++line;
            // A blank line makes no record but has been counted, so later messages still name the
            // line of the file.
            if (one.find_first_not_of(" \t\r") == std::string::npos) continue;
            JsonValue object;
            if (!parseJson(one, object, problem) || object.kind != JsonValue::Object) {
                // An empty problem means that the line did parse, but as something other than an
                // object.
                if (problem.empty()) problem = "not one object";
                problem = "row " + std::to_string(line) + ": " + problem;
                return false;
            }
            // Wrapped as an array of one, the object takes the same path as an element of a .json
            // file. Its record comes back numbered 1, hence the row set from line below.
            JsonValue array;
            array.kind = JsonValue::Array;
            array.items.push_back(std::move(object));
            DataList one_record;
            if (!listFromJson(array, one_record, problem)) {
                problem = "row " + std::to_string(line) + ": " + problem;
                return false;
            }
            one_record.records[0].row = line;
            for (const std::string& name : one_record.fieldNames) noteField(list, name);
            list.records.push_back(std::move(one_record.records[0]));
        }
        return true;
    }
    JsonValue array;
    if (!parseJson(text, array, problem)) return false;
    if (array.kind != JsonValue::Array) {
        problem = "expected one list (a JSON array)";
        return false;
    }
    return listFromJson(array, list, problem);
}
