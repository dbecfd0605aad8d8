#pragma once
// shuffle of the module quilem: exact k-let shuffles of the caller's sequences.

#include <pybind11/pybind11.h>

void BindShuffle(pybind11::module_& module);
