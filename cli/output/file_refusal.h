#pragma once

// The checks of the files a run names before anything is written, like cp's "are the same
// file": no two of the output, the report, the index (.fai), the .gzi index, the second mates'
// file of --paired with its indexes and the inputs of --like and --shape may be one file, since
// writing one would destroy the other (the two inputs may be one, which is only read); and an
// index describes the bytes of a regular file, which a device, a FIFO or a socket does not keep.
//
// Two names are one file when they lead to the same device and inode; a name that leads to
// nothing yet is one file with another of the same last part in the same folder. A device is
// never the same file as another name (two runs may well write /dev/null). The output "-" is
// whatever the standard output is.

#include <optional>
#include <string>

#include "cli/options/cli_options.h"
#include "engine/output/file_system.h"

// The line (without the program's name) that refuses the run, or none. `system` gives "-" the
// standard output's status (TCliFileSystem).
std::optional<std::string> FileRefusal(const TCliOptions& options, TFileSystem& system);
