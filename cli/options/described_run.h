#pragma once

// The run that resolved options ask for, as the engine takes it (run_description.h): the letters
// of the chain or the pools of the composition, the shape of --shape or -l/-n's records of one
// length, the first record, the layout and the threads. Built once, and read from there on.

#include "cli/options/cli_options.h"
#include "engine/run/run_description.h"

// `mate`: 1 or 2 for the first or second mates of --paired, whose records are every other
// record of one stream and named K/1 and K/2; 0 for single reads.
TRunDescription DescribeRun(const TCliOptions& options, int mate = 0);
