// The compiled part of the Python package quilem (python/quilem/__init__.py), which gives its
// functions their documentation; this file only binds them.

#include <pybind11/pybind11.h>

#include "python/module/one_hot_binding.h"
#include "python/module/run_binding.h"
#include "python/module/shuffle_binding.h"

PYBIND11_MODULE(_quilem, module) {
    module.attr("__version__") = QUILEM_VERSION;
    BindOneHot(module);
    BindRuns(module);
    BindShuffle(module);
}
