#include <gtest/gtest.h>

#include <string>

#include "script/VariableTable.h"

namespace {

TEST(VariableTable, CaseInsensitiveNamesKeepTheFirstSpellingAndValue) {
    VariableTable table;
    EXPECT_EQ(table.find("x"), -1);
    EXPECT_EQ(table.declare("Total"), 0u);
    EXPECT_EQ(table.declare("y"), 1u);
    EXPECT_TRUE(table.at(0).isNone());
    EXPECT_EQ(table.find("TOTAL"), 0);
    EXPECT_EQ(table.find("tOtAl"), 0);
    EXPECT_EQ(table.find("Y"), 1);
    table.assign(0, Value(ValueType::Integer, "5"));
    EXPECT_EQ(table.declare("TOTAL"), 0u);  // declared again: nothing changes
    EXPECT_EQ(table.at(0).type(), ValueType::Integer);
    EXPECT_EQ(std::string(table.at(0).text().view()), "5");
    table.clear();
    EXPECT_EQ(table.find("total"), -1);
    EXPECT_EQ(table.declare("y"), 0u);
}

// Many names, declared in one letter case and found in another, across the
// index's growth; a name declared again keeps its first entry.
TEST(VariableTable, ManyNamesThroughGrowth) {
    VariableTable table;
    constexpr std::uint32_t n = 20000;
    for (std::uint32_t i = 0; i < n; ++i) EXPECT_EQ(table.declare(String(("name_" + std::to_string(i)).c_str())), i);
    EXPECT_EQ(table.declare("NAME_7"), 7u);
    for (std::uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(table.find(String(("NAME_" + std::to_string(i)).c_str())), static_cast<std::int64_t>(i));
    EXPECT_EQ(table.find("name_20000"), -1);
    EXPECT_EQ(table.find(""), -1);
    EXPECT_EQ(table.find("name_"), -1);
}

}  // namespace
