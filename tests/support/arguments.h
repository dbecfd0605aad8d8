#pragma once

// A command line made from another: the arguments of a table's row with those a test adds.

#include <string>
#include <vector>

inline std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}
