#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Value.h"

struct DataList;

// One field of a list's record: a value, or a list of its own (a JSON
// array inside a record), which EACH can go over in turn.
struct DataField {
    std::string name;
    Value value;
    std::shared_ptr<const DataList> list;
};

struct DataRecord {
    std::vector<DataField> fields;
    // The row or line of its file it was read from (0: none), for messages.
    std::size_t row = 0;
};

// Records from the caller's data (a JSON array, a CSV or JSON Lines file)
// that EACH runs a file for, one run a record.
struct DataList {
    std::vector<DataRecord> records;
    // Every field name of its records, in order of first appearance; a
    // record may lack some.
    std::vector<std::string> fieldNames;
    // CSV fields are texts given as -D gives a value: a number where the
    // variable they set holds one. JSON keeps its own kinds.
    bool typedByDefault = false;
};

// Whether a text is a name a script can use (letters, digits and _, not
// first a digit, no keyword).
bool isScriptName(const std::string& name);

// A list from the elements of a JSON array as nlohmann's event parser hands
// them over (see CallerValues.cpp): objects are records, a nested object is
// flattened with '_' (a: {b: 1} is the field a_b), an array inside a record
// is a list field, null is the empty Text, and a text or number alone is a
// record with one field, value.
class ListBuilder;

// Reads a list file by its extension: .csv (RFC 4180, a header row of field
// names), .jsonl (one object a line) or .json (one array). false, with the
// problem in words (naming the row), when it cannot be read.
bool readListFile(const std::string& path, DataList& list, std::string& problem);
