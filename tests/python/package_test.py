import ast
import inspect
import pathlib

import pytest

import quilem

STUBS = ast.parse((pathlib.Path(quilem.__file__).parent / "__init__.pyi").read_text())
STUB_FUNCTIONS = {node.name: node for node in STUBS.body if isinstance(node, ast.FunctionDef)}


def StubParameters(node):
    arguments = node.args
    return [a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs]


@pytest.mark.parametrize("name", quilem.__all__)
def TestEveryFunctionHasItsDocstringAndAStubOfItsParameters(name):
    function = getattr(quilem, name)
    assert inspect.getdoc(function), name
    assert name in STUB_FUNCTIONS, f"__init__.pyi has no {name}"
    assert StubParameters(STUB_FUNCTIONS[name]) == list(inspect.signature(function).parameters)

