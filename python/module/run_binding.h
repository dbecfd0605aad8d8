#pragma once
// The runs of the module: records in memory (generate, letters) and files (write), each made
// by the command line's own reading of its arguments and its own run, so that the same values
// give the same letters and the same refusals in the same words.

#include <pybind11/pybind11.h>

void BindRuns(pybind11::module_& module);
