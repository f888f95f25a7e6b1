#include <gtest/gtest.h>

#include <string>

#include "script/VariableTable.h"

namespace {

TEST(VariableTable, CaseInsensitiveNamesKeepTheFirstSpelling) {
    VariableTable table;
    EXPECT_FALSE(table.exists("x"));
    EXPECT_EQ(table.add("Total", ValueType::None, ""), 0u);
    EXPECT_EQ(table.add("y", ValueType::Integer, "2"), 1u);
    EXPECT_TRUE(table.exists("TOTAL"));
    EXPECT_TRUE(table.exists("total"));
    EXPECT_EQ(table.indexOf("tOtAl"), 0u);
    EXPECT_EQ(table.indexOf("Y"), 1u);
    EXPECT_EQ(table.indexOf("missing"), 0u);
    table.setValueAt(0, "5");
    table.setTypeAt(0, ValueType::Integer);
    EXPECT_EQ(std::string(table.valueAt(0).view()), "5");
    EXPECT_EQ(table.typeAt(0), ValueType::Integer);
    EXPECT_EQ(std::string(table.nameAt(0).view()), "Total");
    table.clear();
    EXPECT_EQ(table.count(), 0u);
    EXPECT_FALSE(table.exists("total"));
}

// Many names, added in one letter case and found in another, across the
// index's growth; a repeated name keeps pointing at its first entry.
TEST(VariableTable, ManyNamesThroughGrowth) {
    VariableTable table;
    constexpr std::uint32_t n = 20000;
    for (std::uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(table.add(String(("name_" + std::to_string(i)).c_str()), ValueType::None, ""), i);
    }
    EXPECT_EQ(table.add("NAME_7", ValueType::Integer, "1"), n);
    for (std::uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(table.find(String(("NAME_" + std::to_string(i)).c_str())), static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(table.find("name_20000"), -1);
    EXPECT_EQ(table.find(""), -1);
    EXPECT_EQ(table.find("name_"), -1);
}

}  // namespace
