#pragma once
// one_hot and from_one_hot of the module quilem.

#include <pybind11/pybind11.h>

void BindOneHot(pybind11::module_& module);
