#include "script/VariableTable.h"

#include "compiler/Compiler.h"

std::string VariableTable::foldedName(const String& name) { return std::string(name.toUpper().view()); }

std::int64_t VariableTable::find(const String& name) const {
    const auto it = index_.find(foldedName(name));
    return it == index_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

bool VariableTable::exists(const String& name) const { return find(name) >= 0; }

std::uint32_t VariableTable::indexOf(const String& name) const {
    const std::int64_t at = find(name);
    return at < 0 ? 0 : static_cast<std::uint32_t>(at);
}

std::uint32_t VariableTable::add(const String& name, ValueType type, const String& value) {
    const auto index = count();
    entries_.push_back(Variable{name, type, value});
    index_.emplace(foldedName(name), index);  // keeps the first entry of a name
    return index;
}

void VariableTable::clear() {
    entries_.clear();
    index_.clear();
}

// VAR name
Value handleVar(Compiler& compiler) {
    const Token token = compiler.nextToken();
    if (token.kind != TokenKind::Identifier) {
        compiler.reportError("Identifier expected");
        return Value();
    }
    if (!compiler.variables.exists(token.text)) compiler.variables.add(token.text, ValueType::None, String());
    return Value();
}
