#include "compiler/CallerValues.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "script/Token.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Reads the one object with nlohmann's event parser, which hands over each
// number's text as written (a value parsed into a double would lose it:
// 19.90 would become 19.9).
class DataReader : public nlohmann::json_sax<nlohmann::json> {
public:
    DataReader(std::vector<CallerValue>& values, const std::string& origin) : values_(values), origin_(origin) {}

    bool null() override { return refuse("null"); }
    bool boolean(bool) override { return refuse("true or false"); }
    bool number_integer(number_integer_t value) override { return number(std::to_string(value), true); }
    bool number_unsigned(number_unsigned_t value) override { return number(std::to_string(value), true); }
    bool number_float(number_float_t, const string_t& text) override { return number(text, false); }
    bool string(string_t& text) override {
        if (!atValue()) return refuse("a text");
        return add(Value(ValueType::Text, String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size()))));
    }
    bool binary(binary_t&) override { return refuse("binary data"); }
    bool start_object(std::size_t) override {
        if (depth_ != 0) return refuse("an object");
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        key_ = name;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override { return refuse("a list"); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        problem_ = "not JSON at byte " + std::to_string(position) + " (" + error.what() + ")";
        return false;
    }

    const std::string& problem() const { return problem_; }

private:
    bool atValue() const { return depth_ == 1; }
    bool refuse(const std::string& what) {
        problem_ = depth_ == 0 ? "expected one object of names to texts or numbers, not " + what
                               : "the value of \"" + key_ + "\" is " + what + ", not a text or number";
        return false;
    }
    bool number(const std::string& text, bool whole) {
        if (!atValue()) return refuse("a number");
        // A whole number beyond 32 bits is kept as a Real, as the language
        // reads such a literal.
        const bool integer = whole && isNumberOfKind(text, ValueType::Integer);
        return add(Value(integer ? ValueType::Integer : ValueType::Real,
                         String::fromBytes(text.data(), static_cast<std::uint32_t>(text.size()))));
    }
    bool add(Value value) {
        for (const char c : key_)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return badName();
        if (key_.empty() || std::isdigit(static_cast<unsigned char>(key_[0])) ||
            keywordKind(key_.data(), static_cast<std::uint32_t>(key_.size())) != TokenKind::Identifier)
            return badName();
        values_.push_back(CallerValue{key_, std::move(value), false, origin_});
        return true;
    }
    bool badName() {
        problem_ = "\"" + key_ + "\" is not a name a script can use (letters, digits and _, not first a digit, "
                   "no keyword)";
        return false;
    }

    std::vector<CallerValue>& values_;
    std::string origin_;
    std::string key_;
    std::string problem_;
    int depth_ = 0;
};

bool parseObject(const std::string& text, const std::string& origin, std::vector<CallerValue>& values,
                 std::string& problem) {
    std::vector<CallerValue> read;
    DataReader reader(read, origin);
    if (!nlohmann::json::sax_parse(text, &reader)) {
        problem = reader.problem().empty() ? "not one JSON object" : reader.problem();
        return false;
    }
    for (CallerValue& value : read) values.push_back(std::move(value));
    return true;
}

}  // namespace

bool readDataFile(const std::string& path, std::vector<CallerValue>& values, std::string& problem) {
    struct stat info {};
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
    bytes << file.rdbuf();
    if (file.bad()) {
        problem = "it cannot be read";
        return false;
    }
    return parseObject(bytes.str(), "--data " + path, values, problem);
}

bool readDataObject(const std::string& text, std::vector<CallerValue>& values, std::string& problem) {
    if (!parseObject(text, "", values, problem)) return false;
    for (CallerValue& value : values) {
        value.typedByDefault = value.value.type() == ValueType::Text;  // a text is given as -D gives it
        value.origin = "-D " + value.name + "=" + std::string(value.value.text().view());
    }
    return true;
}

bool isNumberOfKind(const std::string& text, ValueType kind) {
    std::size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
    const std::size_t digitsStart = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digitsStart) return false;
    if (kind == ValueType::Integer) {
        if (at != text.size()) return false;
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
