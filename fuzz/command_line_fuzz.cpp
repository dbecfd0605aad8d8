// The command line on any arguments: it either refuses them with at least one message, prints
// a text, gives a run whose field texts each pass their field's rule unchanged, or is a --check
// with nothing beside it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_options.h"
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
    case acRun:
        for (const TParamField field : {pfPercentA, pfPercentC, pfPercentG, pfPercentT})
            if (CheckPercentText(parse.Options.Fields[field]))
                std::abort();
        if (CheckLengthText(parse.Options.Fields[pfLength]))
            std::abort();
        break;
    case acCheck:
        // The report holds the run's values: --check takes nothing else.
        if (args.size() > 2)
            std::abort();
        break;
    }
    return 0;
}
