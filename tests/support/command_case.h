#pragma once

// One row of a table of command lines, as the suites that run quilem-cli hold them: the
// arguments, the whole of what the program must say on stderr and its exit status; and the name
// of any row of a table, for INSTANTIATE_TEST_SUITE_P.

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

struct TCommandCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Err;
    int Exit = 2; // a refusal of the command line
};

inline void PrintTo(const TCommandCase& c, std::ostream* out) {
    *out << c.Name;
}

// The test name of a row: its Name field.
struct TCaseName {
    template <typename TCase> std::string operator()(const testing::TestParamInfo<TCase>& info) const {
        return info.param.Name;
    }
};
