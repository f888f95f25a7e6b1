#pragma once

#include <string>
#include <utility>
#include <vector>

#include <memory>

#include "compiler/DataList.h"
#include "core/Value.h"

// Values the caller gives the script (-D NAME=VALUE, --data FILE.json):
// each is a variable that exists before the first line, holding the value
// exactly as given (any UTF-8, no escaping).
struct CallerValue {
    std::string name;
    Value value;
    // A -D value: Text, unless the script's VAR default for the name is a
    // number, which the value must then be (see Compiler::holdCallerValue).
    bool typedByDefault = false;
    // How the caller gave it, for messages: "-D NAME=VALUE" or "--data FILE".
    std::string origin;
    // Set when it is a list (a JSON array, a --list file): then no
    // variable, but records for EACH, found by the name.
    std::shared_ptr<const DataList> list;
};

// The values of a JSON file holding one object of names to strings,
// numbers or lists (arrays, see DataList.h), in the file's order. A number keeps its kind (Integer, Real) and
// its text as written. false, with the problem in words, when the file
// cannot be read or holds anything else.
bool readDataFile(const std::string& path, std::vector<CallerValue>& values, std::string& problem);
// The whole of a file the caller names (a data or list file; a pipe is
// read too); false with the problem in words.
bool readCallerFile(const std::string& path, std::string& text, std::string& problem);
// The same for the text of one object (a line of a JSON Lines file); each
// value's origin is "-D NAME=VALUE", as the same value given by -D tells it.
bool readDataObject(const std::string& text, std::vector<CallerValue>& values, std::string& problem);

// Whether a text is a number of the kind a VAR default has, as a -D value
// must be then: an Integer (optional '-', digits, within 32 bits) or a Real
// (optional '-', digits, optionally '.' and digits).
bool isNumberOfKind(const std::string& text, ValueType kind);
