#include "python/module/run_binding.h"

#include <algorithm>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app/cli_app.h"
#include "cli/options/cli_options.h"
#include "engine/output/record_shape.h"
#include "python/module/record_collector.h"
#include "python/module/signal_watch.h"
#include "python/module/watched_file_system.h"

namespace py = pybind11;

namespace {

using TArguments = std::vector<std::string>;

// The name the records in memory are given; a run's message may name it.
constexpr const char* kMemoryName = "<records>";

// The lines of the command line's stderr without the program's name before each.
std::string Lines(const std::string& err) {
    std::istringstream in(err);
    std::string line;
    std::string lines;
    const std::string program = "quilem-cli: ";
    while (std::getline(in, line)) {
        if (line.starts_with(program)) {
            line.erase(0, program.size());
        }
        if (!lines.empty()) {
            lines += '\n';
        }
        lines += line;
    }
    return lines;
}

// The command line read and resolved (its files of --like and --shape read) without the lock.
TCliParse Read(const TArguments& args) {
    TCliParse parse;
    {
        py::gil_scoped_release release;
        parse = ReadCommandLine(args);
    }
    if (parse.Action == acUsageError) {
        std::string lines;
        for (const TOptionError& error : parse.Errors) {
            lines += (lines.empty() ? "" : "\n") + error.Line;
        }
        throw py::value_error(lines);
    }
    if (parse.Action != acRun) {
        throw py::value_error("these values ask for no run");
    }
    return parse;
}

// Runs the records of `parse` on `system`; returns the command line's stderr. A refusal is a
// ValueError, Ctrl-C the KeyboardInterrupt that the interpreter holds, a failure an OSError with
// the file and its error number where the file system kept one.
std::string Run(const TCliParse& parse, const TArguments& args, TFileSystem& system,
                const TWatchedFileSystem* watched) {
    std::ostringstream out;
    std::ostringstream err;
    const TCliEnvironment environment{out, err};
    int status = 0;
    {
        py::gil_scoped_release release;
        status = MakeRun(parse.Options, args, environment, system, nullptr);
    }
    if (PyErr_Occurred() != nullptr) {
        throw py::error_already_set();
    }
    if (status == kExitUsage) {
        throw py::value_error(Lines(err.str()));
    }
    if (status != kExitCompleted) {
        const std::string message = Lines(err.str());
        if (watched != nullptr && watched->Error() != 0) {
            PyErr_SetObject(PyExc_OSError, py::make_tuple(watched->Error(), message, watched->ErrorFile()).ptr());
            throw py::error_already_set();
        }
        if (message.find("Out of memory") != std::string::npos) {
            throw std::bad_alloc();
        }
        throw std::runtime_error(message);
    }
    return err.str();
}

// The arguments of a run into memory: the records as FASTA with each sequence on one line, in
// lower case as the command line's default layout has them, unless the caller asked for capitals.
TArguments InMemory(TArguments args) {
    const bool upper = std::find(args.begin(), args.end(), "--upper") != args.end();
    args.insert(args.end(), {"--fasta", "--width", "0", "--output", kMemoryName});
    if (!upper) {
        args.push_back("--lower");
    }
    return args;
}

py::tuple Generate(const TArguments& given) {
    const TArguments args = InMemory(given);
    const TCliParse parse = Read(args);
    TSignalWatch watch;
    TRecordCollector collector(watch);
    const std::string err = Run(parse, args, collector, nullptr);
    py::list records;
    for (std::size_t i = 0; i < collector.Names().size(); ++i) {
        records.append(py::make_tuple(py::str(collector.Names()[i]), py::str(collector.Letters()[i])));
    }
    return py::make_tuple(records, err);
}

py::tuple Letters(const TArguments& given) {
    const TArguments args = InMemory(given);
    const TCliParse parse = Read(args);
    TSignalWatch watch;
    const TCliOptions& options = parse.Options;
    if (options.Shape == nullptr) {
        // Records of one length: the array is filled as the run goes, without a copy.
        const std::uint64_t count = options.Length == 0 ? 0 : options.Records();
        py::array_t<std::uint8_t> rows({static_cast<py::ssize_t>(count), static_cast<py::ssize_t>(options.Length)});
        TRecordCollector collector(watch, rows.mutable_data(), count, options.Length);
        const std::string err = Run(parse, args, collector, nullptr);
        if (!collector.Whole()) {
            throw std::runtime_error("letters: the run's records were not those asked for");
        }
        return py::make_tuple(rows, err);
    }
    TRecordCollector collector(watch);
    const std::string err = Run(parse, args, collector, nullptr);
    const auto& letters = collector.Letters();
    const std::size_t length = letters.empty() ? 0 : letters.front().size();
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i].size() != length) {
            throw py::value_error("letters: record " + collector.Names()[i] + " is " +
                                  std::to_string(letters[i].size()) + " long and record " + collector.Names()[0] +
                                  " is " + std::to_string(length) +
                                  "; the rows of an array are of one length (generate gives records of any length)");
        }
    }
    py::array_t<std::uint8_t> rows({static_cast<py::ssize_t>(letters.size()), static_cast<py::ssize_t>(length)});
    for (std::size_t i = 0; i < letters.size(); ++i) {
        std::copy(letters[i].begin(), letters[i].end(), rows.mutable_data() + i * length);
    }
    return py::make_tuple(rows, err);
}

std::string Write(const TArguments& args) {
    const TCliParse parse = Read(args);
    TSignalWatch watch;
    TWatchedFileSystem system(SystemFileSystem(), watch);
    return Run(parse, args, system, &system);
}

} // namespace

void BindRuns(py::module_& module) {
    module.def("generate", &Generate, py::arg("args"));
    module.def("letters", &Letters, py::arg("args"));
    module.def("write", &Write, py::arg("args"));
}
