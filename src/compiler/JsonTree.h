#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Value.h"

struct DataList;

// A JSON value as read, a number with its text as written (nlohmann's
// event parser hands it over; a value parsed into a double would lose it:
// 19.90 would become 19.9).
struct JsonMember;
struct JsonValue {
    enum Kind { Null, Boolean, Number, Text, Array, Object } kind = Null;
    std::string text;  // a number's or text's
    bool whole = false;  // a number written without a point or exponent
    std::vector<JsonValue> items;     // an array's
    std::vector<JsonMember> members;  // an object's, in order
};
// (A member is its own type, not a std::pair: a pair may not hold the
// value type that is still being declared.)
struct JsonMember {
    std::string key;
    JsonValue value;
};

// Parses one JSON text; false with the problem in words.
bool parseJson(const std::string& text, JsonValue& out, std::string& problem);

// A text, number or null as a script value (null is the empty Text); false,
// naming the field, for anything else.
bool scalarValue(const JsonValue& value, Value& out, std::string& problem, const std::string& name);

// The records of a JSON array (see DataList.h).
bool listFromJson(const JsonValue& array, DataList& list, std::string& problem);

// The records of a CSV text with a header row of field names.
bool readCsvList(const std::string& text, DataList& list, std::string& problem);
