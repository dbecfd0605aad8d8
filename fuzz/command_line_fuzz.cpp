// The command line on any arguments: it either refuses them with at least one message, prints
// a text, gives a run whose length, within the window's range, passes its field's rule unchanged
// (the command line goes on to what a record of a shape holds) and whose composition,
// once resolved, adds up to 100, or is a --check with nothing beside it. The resolve step is
// left out for --like and --shape, which would read a file (- the standard input).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options/cli_options.h"
#include "fields/field_rules.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    std::vector<std::string> args;
    while (!input.AtEnd() && args.size() < 64)
        args.push_back(input.Text());

    const TCliParse parse = ParseCommandLine(args);
    switch (parse.Action) {
    case acUsageError:
        if (parse.Errors.empty())
            std::abort();
        break;
    case acPrint:
        if (parse.Text.empty())
            std::abort();
        break;
    case acRun: {
        if (parse.Options.Length <= 100000000 && CheckLengthText(std::to_string(parse.Options.Length)))
            std::abort();
        if (parse.Options.LikeInput || parse.Options.ShapeInput)
            break;
        const TResolution resolution = ResolveOptions(parse.Options);
        const std::vector<TOptionError>& errors = resolution.Errors;
        const TComposition& c = resolution.Resolved.Composition;
        if (errors.empty() && c.a + c.c + c.g + c.t != 100)
            std::abort();
        for (const TOptionError& error : errors)
            if (error.Line.empty())
                std::abort();
        break;
    }
    case acCheck:
        // The report holds the run's values: --check takes nothing else.
        if (args.size() > 2)
            std::abort();
        break;
    }
    return 0;
}
