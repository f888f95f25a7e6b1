#include "script/VariableTable.h"

#include "compiler/Compiler.h"

namespace {
char folded(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::size_t VariableTable::FoldedHash::operator()(std::string_view name) const {
    std::size_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(folded(c))) * 1099511628211ull;
    return hash;
}

bool VariableTable::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i])) return false;
    return true;
}

std::int64_t VariableTable::find(const String& name) const {
    const auto it = index_.find(name.view());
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
    index_.emplace(std::string(name.view()), index);  // keeps the first entry of a name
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
