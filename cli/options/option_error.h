#pragma once

// A refusal of quilem-cli's command line, as every option module gives it: the line to print
// after the program's name, which names the option as the user wrote it.

#include <functional>
#include <string>
#include <string_view>

struct TOptionError {
    std::string Line;

    bool operator==(const TOptionError&) const = default;
};

// How the user wrote the option named `name` (its long name, or its letter when it has no long
// name): "-l" or "--length" for a value option, "--index" for a flag.
using TOptionSpelling = std::function<std::string(std::string_view name)>;
