// The table of a shape's names as it is read: each name found as the record that has it and
// none other, with the standard hash and with a hash that makes every name collide, which moves
// the table to its keyed hash and keeps each search short.

#include "cli/input/record_name_table.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/command_case.h"

namespace {

std::uint64_t OneValue(std::string_view) {
    return 42;
}

struct TTableCase {
    const char* Name;
    TRecordNameTable::THash Hash;
    std::vector<std::string> Names; // each added once, in order
    bool Keyed;                     // whether the table is to move to its keyed hash
};

void PrintTo(const TTableCase& c, std::ostream* out) {
    *out << c.Name;
}

std::vector<std::string> Numbered(const std::string& prefix, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// Names that differ in their last byte or only in their length, and long ones that share all
// but their last pieces of 7 bytes.
std::vector<std::string> LookAlikes() {
    std::vector<std::string> names{"a", "aa", "aaa", "aaaaaaa", "aaaaaaaa", "aaaaaaaaaaaaaa", "aaaaaaaaaaaaaaa"};
    for (char c = '!'; c <= '~'; ++c)
        names.push_back(std::string(40, 'x') + c);
    return names;
}

class RecordNameTable : public testing::TestWithParam<TTableCase> {};

TEST_P(RecordNameTable, FindsEachNameAsItsRecordAndNoOther) {
    const TTableCase& c = GetParam();
    TRecordNameTable table(c.Hash);
    TRecordShape shape;
    for (const std::string& name : c.Names) {
        ASSERT_EQ(table.Find(shape, name), 0u) << name << " found before it was added";
        shape.Add(name, 1);
        table.Insert(shape, shape.Count());
    }
    EXPECT_EQ(table.Keyed(), c.Keyed);
    for (std::uint32_t number = 1; number <= shape.Count(); ++number)
        EXPECT_EQ(table.Find(shape, c.Names[number - 1]), number);
    EXPECT_EQ(table.Find(shape, "absent"), 0u);
    EXPECT_EQ(table.Find(shape, c.Names.front() + "x"), 0u);
}

const TTableCase kTableCases[] = {
    {"one_name", TRecordNameTable::StandardHash, {"chr1"}, false},
    {"numbered_scaffolds", TRecordNameTable::StandardHash, Numbered("scaffold_", 100000), false},
    {"look_alikes", TRecordNameTable::StandardHash, LookAlikes(), false},
    // A run of probes as long as kLongestRun is first met at its next name.
    {"colliding_below_the_longest_run", OneValue, Numbered("n", TRecordNameTable::kLongestRun), false},
    {"colliding_names", OneValue, Numbered("n", 20000), true},
    {"colliding_look_alikes", OneValue, LookAlikes(), false},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordNameTable, testing::ValuesIn(kTableCases), TCaseName());

} // namespace
