// EACH and IFBELOW: included files that repeat for the records of a list,
// or that run only below a limit. They work on the include stack, as
// INCLUDE does (compiler/Include.cpp).

#include <cctype>
#include <string>

#include "commands/CommandTable.h"
#include "compiler/Compiler.h"
#include "compiler/Limits.h"
#include "core/Decimal.h"
#include "core/SharedInputs.h"

namespace {

// Decides whether a name that is no known list is tried as a file. Case is ignored, as in
// readListFile's own extension test. The length test keeps the subtraction from going below zero.
bool isListFileName(const String& name) {
    const String upper = name.toUpper();
    const auto ends = [&](std::string_view end) {
        return upper.length() >= end.size() && upper.view().substr(upper.length() - end.size()) == end;
    };
    return ends(".CSV") || ends(".JSONL") || ends(".JSON");
}

// Goes by the value's kind, not its text: EACH("3", ...) looks for a list named 3 instead of
// running three times.
bool isNumber(const Value& value) { return value.type() == ValueType::Integer || value.type() == ValueType::Real; }

String named(const std::string& text) { return String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size())); }

}  // namespace

// EACH(list, file, prefix): runs file once for each record of list (a
// caller's list, a list a record bound, a list file, or a count).
void handleEach(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();  // an EACH gives no value
    if (!readArguments(compiler, TokenKind::Each, args)) return;
    auto repeat = std::make_unique<SourceFile::Repeat>();
    const Value& what = args.at(0);
    if (isNumber(what)) {
        const auto number = Decimal::parse(what.text().view());
        const auto count = number ? number->toInt() : std::nullopt;
        if (!count || *count < 0) {
            compiler.reportError(String("Each needs a list or a count of 0 or more, not ") + what.text());
            return;
        }
        repeat->count = static_cast<std::uint32_t>(*count);
        repeat->listName = what.text();
    } else {
        const String& name = what.text();
        // Known lists come first, so a list named items.csv hides a file of that name.
        repeat->list = compiler.findList(name);
        if (!repeat->list && isListFileName(name)) {
            const String path = compiler.locateFile(name);
            if (path.empty()) {
                compiler.reportError(String("Unable to open input file '") + name + "'");
                return;
            }
            auto list = std::make_shared<DataList>();
            std::string problem;
            if (!readListFile(std::string(path.view()), *list, problem)) {
                compiler.reportError(String("Unable to read list file '") + name + "': " + named(problem));
                return;
            }
            repeat->list = std::move(list);
        }
        if (!repeat->list) {
            compiler.reportError(String("Unknown list '") + name + "'");
            return;
        }
        // bindRecord sets PREFIX_INDEX and PREFIX_COUNT before the fields, so a field of that name
        // would overwrite them. Compared in upper case, so Index is refused too.
        for (const std::string& field : repeat->list->fieldNames) {
            const String upper = named(field).toUpper();
            if (upper == "INDEX" || upper == "COUNT") {
                compiler.reportError(String("List ") + name + " has a field named " + named(field) +
                                     ", which EACH sets itself");
                return;
            }
        }
        repeat->count = static_cast<std::uint32_t>(repeat->list->records.size());
        repeat->listName = name;
    }
    const String& prefix = args.text(2);
    // The prefix may be a keyword itself (item, line): the names made with
    // it must not be (PAGE makes PAGE_WIDTH).
    bool usable = isScriptName(std::string(prefix.view()) + "_INDEX") && isScriptName(std::string(prefix.view()) + "_COUNT");
    for (const char c : prefix.view()) usable = usable && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (repeat->list)
        for (const std::string& field : repeat->list->fieldNames)
            usable = usable && isScriptName(std::string(prefix.view()) + "_" + field);
    // An empty prefix needs its own test, because the name _INDEX made from it is valid.
    if (prefix.empty() || !usable) {
        compiler.reportError(String("Invalid prefix '") + prefix +
                             "': a prefix is a name (letters, digits and _, not first a digit), and no name it makes "
                             "with a field is a keyword");
        return;
    }
    repeat->prefix = prefix;
    // Placed after the checks of list and prefix, so their errors show for an empty list too, but
    // before the file is looked up: with no records, a file that does not exist is no error.
    if (repeat->count == 0) return;  // nothing runs
    if (compiler.includeDepth() > static_cast<std::size_t>(limits::maxIncludeFiles)) {
        compiler.reportError("Maximum include depth reached");
        return;
    }
    const String& file = args.text(1);
    // A false with an error already reported comes from a file that changed while it was read or
    // from bindRecord; the message about opening must not follow that one.
    if (!compiler.pushRepeatedFile(compiler.locateFile(file), std::move(repeat)) && !compiler.hasError())
        compiler.reportError(String("Unable to open input file '") + file + "'");
}

// IFBELOW(value, limit, file): INCLUDE(file) when the number value is below
// the number limit, else nothing.
void handleIfBelow(Compiler& compiler, Value& result) {
    ArgumentList& args = compiler.callArguments();
    result = Value();
    if (!readArguments(compiler, TokenKind::IfBelow, args)) return;
    if (!isNumber(args.at(0)) || !isNumber(args.at(1))) {
        compiler.reportError("IfBelow needs two numbers");
        return;
    }
    // Equal is not below: 650 against 700 includes the file, 700 against 700 does not.
    if (!(args.real(0) < args.real(1))) return;
    if (compiler.includeDepth() > static_cast<std::size_t>(limits::maxIncludeFiles)) {
        compiler.reportError("Maximum include depth reached");
        return;
    }
    const String file = args.text(2);
    compiler.noteBelowIncluded(file, args.text(0));
    if (!compiler.pushFile(compiler.locateFile(file)))
        compiler.reportError(String("Unable to open input file '") + file + "'");
}

// The count must be at least 1, since record 1 is bound right here; handleEach returns earlier for
// 0.
bool Compiler::pushRepeatedFile(const String& path, std::unique_ptr<SourceFile::Repeat> repeat) {
    auto file = std::make_unique<SourceFile>();
    const auto changed = [this](const String& name) {
        reportFatalError(String("Input file '") + name + "' changed while it was read");
    };
    if (!file->load(path, &console_, changed, true)) return false;
    file->repeat = std::move(repeat);
    file->repeat->started = 1;
    // Binding comes before the push, so a file whose first record fails never gets onto the stack.
    // bindRecord stores the Repeat's address in lists_, and moving the unique_ptr that owns the
    // file leaves that address unchanged.
    if (!bindRecord(*file->repeat)) return false;
    includeStack_.push_back(std::move(file));
    return true;
}

// Expects started to be below count, since bindRecord reads the record at started - 1 after the
// increase. The file is rewound, not loaded again, and only once the record is bound.
bool Compiler::startNextRecord(SourceFile& file) {
    SourceFile::Repeat& repeat = *file.repeat;
    ++repeat.started;
    if (!bindRecord(repeat)) return false;
    file.rewind();
    return true;
}

// Searches from the newest entry, so a list bound by an inner EACH hides an older one of the same
// name. The shared_ptr returned keeps the list alive for a running EACH even when its entry is
// erased from lists_.
std::shared_ptr<const DataList> Compiler::findList(const String& name) {
    const String upper = name.toUpper();
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if (it->name.toUpper() == upper) {
            it->used = true;
            return it->list;
        }
    return nullptr;
}

// Has to clean up before pop_back, which destroys the Repeat that the entries point to. lastBelow_
// is cleared too: a later Repeat could get the same address and be taken for this one.
void Compiler::popFile() {
    if (const SourceFile::Repeat* repeat = includeStack_.back()->repeat.get()) {
        std::erase_if(lists_, [&](const NamedList& l) { return l.boundBy == repeat; });
        if (lastBelow_.repeat == repeat) lastBelow_ = {};
    }
    includeStack_.pop_back();
}

// Goes over the list's field names, not the record's, so that a field this record lacks is set to
// empty and does not keep the value of the record before. For a count of 3 with prefix ROW, it
// sets just ROW_COUNT to 3 and ROW_INDEX to 1, 2 and 3 in turn.
bool Compiler::bindRecord(const SourceFile::Repeat& repeat) {
    const String& prefix = repeat.prefix;
    const auto set = [&](const String& name, const Value& value) {
        variables.assign(variables.declare(prefix + "_" + name), value);
    };
    set("INDEX", Value::integer(static_cast<int>(repeat.started)));
    set("COUNT", Value::integer(static_cast<int>(repeat.count)));
    if (!repeat.list) return true;
    const DataList& list = *repeat.list;
    const DataRecord& record = list.records[repeat.started - 1];
    const String where = String("List ") + repeat.listName + ", record " + String(static_cast<int>(repeat.started));
    for (const std::string& fieldName : list.fieldNames) {
        const String field = named(fieldName);
        // The list a record before bound under this name is gone with it.
        const String bound = (prefix + "_" + field).toUpper();
        // Lists bound by a record have an empty origin, so a list with an origin stays even under
        // the same name.
        std::erase_if(lists_, [&](const NamedList& l) { return l.origin.empty() && l.name.toUpper() == bound; });
        // The loop has no break, so the last field of a name wins: {"a": {"b": 1}, "a_b": 2}
        // flattens to two fields a_b, and 2 is bound.
        const DataField* found = nullptr;
        for (const DataField& f : record.fields)
            if (f.name == fieldName) found = &f;
        if (!found) {
            warn(Warning::MissingField, where + " has no field " + field + ": " + prefix + "_" + field + " is empty");
            set(field, Value(ValueType::Text, String()));
            // and, where other records have a list there, an empty one
            static const auto none = std::make_shared<const DataList>();
            // EACH over this shared empty list has a count of 0 and runs nothing; without the
            // entry the name would be an unknown list.
            lists_.push_back(NamedList{prefix + "_" + field, none, std::string(), true, &repeat});
            continue;
        }
        if (found->list) {  // a list of its own: EACH finds it as PREFIX_FIELD
            lists_.push_back(NamedList{prefix + "_" + field, found->list, std::string(), true, &repeat});
            continue;
        }
        const String variable = prefix + "_" + field;
        const std::uint32_t at = variables.declare(variable);
        // Read before the assignment, so it is the kind of the value the variable already holds.
        // With a whole number there, the CSV text 12 becomes the Integer 12 and abc is an error;
        // with a text there, 007 stays 007.
        const ValueType kind = variables.at(at).type();
        Value value = found->value;
        // A CSV field is a number where its variable holds one, as -D gives a value.
        if (list.typedByDefault && (kind == ValueType::Integer || kind == ValueType::Real)) {
            if (!isNumberOfKind(std::string(value.text().view()), kind)) {
                reportFatalError(where + ", field " + field + ": the script's default for " + variable + " is " +
                                 (kind == ValueType::Integer ? "a whole number" : "a number") +
                                 ", and this value is not one");
                return false;
            }
            value = Value(kind, found->value.text());
        }
        variables.assign(at, value);
    }
    return true;
}

// Warns when the same EACH includes the same file for the next record at the same value: 650 in
// record 4 and again in record 5. Two IFBELOW calls within one record do not warn, since the
// record number must have grown by one.
void Compiler::noteBelowIncluded(const String& file, const String& value) {
    // The innermost EACH run, and its record.
    const SourceFile::Repeat* repeat = nullptr;
    // Plain includes have no Repeat and are passed over, so an IFBELOW in a file that the repeated
    // one includes still counts for that EACH.
    for (auto it = includeStack_.rbegin(); it != includeStack_.rend() && !repeat; ++it) repeat = (*it)->repeat.get();
    const std::uint32_t record = repeat ? repeat->started : 0;
    if (repeat && lastBelow_.repeat == repeat && record == lastBelow_.record + 1 && lastBelow_.file == file &&
        lastBelow_.value == value)
        warn(Warning::BelowAgain, String("IFBELOW included '") + file + "' for two records in a row at the same value " +
                                      value + ": does it move the position on?");
    // Stored on every call, warned or not, so a third record at the same value warns again.
    lastBelow_.file = file;
    lastBelow_.value = value;
    lastBelow_.repeat = repeat;
    lastBelow_.record = record;
}

// A list counts as used once findList has returned it, so this gives the right answer only after
// the script has run.
void Compiler::warnUnusedLists() {
    for (const NamedList& list : lists_)
        if (!list.used && !list.origin.empty())
            warn(Warning::UnusedList, String(list.origin.c_str()) + ": the script never uses the list " + list.name);
}
