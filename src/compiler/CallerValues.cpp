/*
 * Turns JSON text handed in by the caller into named values and lists for a script. readDataFile
 * and readDataObject both go through parseObject, which builds a tree with parseJson, checks the
 * names and makes a CallerValue of each member; they differ in where the text comes from and in
 * the origin the values get. Errors travel up as a false result with the reason in problem.
 * isNumberOfKind stands apart and tests whether a plain text has the form of a number.
 */
#include "compiler/CallerValues.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "compiler/DataList.h"
#include "compiler/JsonTree.h"
#include "script/Token.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Builds the tree from the parser's events. open_ holds the unfinished containers, outermost
// first, and keys_ one key slot for each. For {"a":[1]}, "a" goes into the object's slot, the
// array opens with a slot of its own and takes the 1, and closing it pops both, so that "a" is the
// current key again when the array becomes a member. An event that returns false stops the parse.
class TreeReader : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return add(JsonValue{}); }
    bool boolean(bool) override {
        JsonValue v;
        v.kind = JsonValue::Boolean;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t value) override { return number(std::to_string(value), true); }
    bool number_unsigned(number_unsigned_t value) override { return number(std::to_string(value), true); }
    // The digits are kept as written, not as the parsed double: 0.10 stays "0.10".
    bool number_float(number_float_t, const string_t& text) override { return number(text, false); }
    bool string(string_t& text) override {
        JsonValue v;
        v.kind = JsonValue::Text;
        v.text = text;
        return add(std::move(v));
    }
    bool binary(binary_t&) override {
        problem_ = "binary data";
        return false;
    }
    bool start_object(std::size_t) override { return open(JsonValue::Object); }
    bool key(string_t& name) override {
        keys_.back() = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        problem_ = "not JSON at byte " + std::to_string(position) + " (" + error.what() + ")";
        return false;
    }

    JsonValue root;
    const std::string& problem() const { return problem_; }

private:
    bool number(const std::string& text, bool whole) {
        JsonValue v;
        v.kind = JsonValue::Number;
        v.text = text;
        v.whole = whole;
        return add(std::move(v));
    }
    bool open(JsonValue::Kind kind) {
        JsonValue v;
        v.kind = kind;
        open_.push_back(std::move(v));
        keys_.emplace_back();
        return true;
    }
    bool close() {
        // Both stacks must shrink before add runs, since add puts the value into the container
        // then on top, or into root when none is left.
        JsonValue done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return add(std::move(done));
    }
    bool add(JsonValue value) {
        if (open_.empty()) {
            root = std::move(value);
            return true;
        }
        // An object keeps its members in order, a repeated name included.
        JsonValue& into = open_.back();
        if (into.kind == JsonValue::Array)
            into.items.push_back(std::move(value));
        else
            into.members.push_back(JsonMember{keys_.back(), std::move(value)});
        return true;
    }

    std::vector<JsonValue> open_;
    std::vector<std::string> keys_;
    std::string problem_;
};

bool parseObject(const std::string& text, const std::string& origin, std::vector<CallerValue>& values,
                 std::string& problem) {
    JsonValue root;
    if (!parseJson(text, root, problem)) return false;
    const auto what = [](const JsonValue& v) -> std::string {
        switch (v.kind) {
            case JsonValue::Null: return "null";
            case JsonValue::Boolean: return "true or false";
            case JsonValue::Number: return "a number";
            case JsonValue::Text: return "a text";
            case JsonValue::Array: return "a list";
            default: return "an object";
        }
    };
    if (root.kind != JsonValue::Object) {
        problem = "expected one object of names to texts or numbers, not " + what(root);
        return false;
    }
    // Gathered here first, so that a bad member leaves values as it was.
    std::vector<CallerValue> read;
    for (const auto& [key, value] : root.members) {
        if (!isScriptName(key)) {
            problem = "\"" + key + "\" is not a name a script can use (letters, digits and _, not first a digit, "
                      "no keyword)";
            return false;
        }
        CallerValue given{key, Value(), false, origin, nullptr};
        if (value.kind == JsonValue::Array) {
            // A list, named by its key: EACH goes over its records.
            auto list = std::make_shared<DataList>();
            if (!listFromJson(value, *list, problem)) {
                problem = "the list \"" + key + "\": " + problem;
                return false;
            }
            given.list = std::move(list);
        } else if (value.kind == JsonValue::Text || value.kind == JsonValue::Number) {
            if (!scalarValue(value, given.value, problem, key)) return false;
        } else {
            problem = "the value of \"" + key + "\" is " + what(value) + ", not a text or number";
            return false;
        }
        read.push_back(std::move(given));
    }
    for (CallerValue& value : read) values.push_back(std::move(value));
    return true;
}

}  // namespace

bool parseJson(const std::string& text, JsonValue& out, std::string& problem) {
    TreeReader reader;
    if (!nlohmann::json::sax_parse(text, &reader)) {
        problem = reader.problem().empty() ? "not JSON" : reader.problem();
        return false;
    }
    out = std::move(reader.root);
    return true;
}

bool readCallerFile(const std::string& path, std::string& text, std::string& problem) {
    struct stat info {};
    // Opening a folder can succeed and fail only on reading, so the type is tested first. A failed
    // stat falls through, and the open below gives the reason.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode) ? "it is a folder" : "it is no regular file";
        if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) return false;  // a pipe or /dev/stdin is read
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    // An empty file sets only the fail state of bytes, which is not tested, so it yields an empty
    // text.
    bytes << file.rdbuf();
    if (file.bad()) {
        problem = "it cannot be read";
        return false;
    }
    text = bytes.str();
    return true;
}

bool readDataFile(const std::string& path, std::vector<CallerValue>& values, std::string& problem) {
    std::string text;
    return readCallerFile(path, text, problem) && parseObject(text, "--data " + path, values, problem);
}

bool readDataObject(const std::string& text, std::vector<CallerValue>& values, std::string& problem) {
    if (!parseObject(text, "", values, problem)) return false;
    // Goes over the whole vector, entries already there included. A text "5" named n gets the
    // origin "-D n=5".
    for (CallerValue& value : values) {
        if (value.list) {
            value.origin = "the record's \"" + value.name + "\": [...]";
            continue;
        }
        value.typedByDefault = value.value.type() == ValueType::Text;  // a text is given as -D gives it
        value.origin = "-D " + value.name + "=" + std::string(value.value.text().view());
    }
    return true;
}

// Accepts an optional minus and digits, and for a kind other than Integer also a point with digits
// on both sides. An Integer must fit in 32 bits: 2147483648 fails as one but passes as a Real.
// "-", "+5", ".5", "5." and "1e3" fail for both.
bool isNumberOfKind(const std::string& text, ValueType kind) {
    std::size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
    const std::size_t digitsStart = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digitsStart) return false;
    if (kind == ValueType::Integer) {
        if (at != text.size()) return false;
        // strtoll sets errno on overflow but does not clear it on success, so an older error would
        // refuse a good number.
        errno = 0;
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        return errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
    }
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == fraction) return false;
    }
    return at == text.size();
}
