"""Random and shuffled nucleotide sequences from QUILEM's engine, as strings or numpy arrays.

The records are those of the command line ``quilem-cli``: the same values and seed give the same
letters, on every machine and any number of threads. Arrays are ``uint8`` ASCII letters, one row
a sequence, or one-hot arrays in the layouts that deep-learning libraries take.

The functions raise ``ValueError`` for a refused value, with the words the command line prints,
``TypeError`` for an argument of the wrong kind and ``OSError`` for a file that cannot be
written; a long call stops with ``KeyboardInterrupt`` at Ctrl-C.
"""

from . import _quilem

__version__ = _quilem.__version__

__all__ = ["one_hot", "from_one_hot"]


def one_hot(sequences, layout="NLC", dtype="uint8"):
    """One-hot array of nucleotide sequences.

    ``sequences`` is a str or bytes (one sequence), a list of them, all of one length, or a
    ``uint8`` array of ASCII letters: 1-D for one sequence, 2-D with a row per sequence (as
    ``letters()`` returns). Each letter becomes a column of four values for a, c, g and t in
    that order, either case, u read as t; any other letter (n, a gap, an IUPAC code) becomes
    four zeros.

    ``layout`` is ``"NLC"``, shape (N, length, 4), as Keras and TensorFlow take it, or
    ``"NCL"``, shape (N, 4, length), as PyTorch's ``Conv1d`` takes it; one sequence given alone
    gives (length, 4) or (4, length). ``dtype`` is ``uint8`` (the default), ``bool``,
    ``float32`` or ``float64``.

    >>> quilem.one_hot(["acgn"]).tolist()
    [[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 0]]]
    """
    return _quilem.one_hot(sequences, layout, dtype)


def from_one_hot(array, layout="NLC", rna=False):
    """The letters of a one-hot array again, as a ``uint8`` array of ASCII letters.

    ``array`` is a one-hot array as ``one_hot()`` makes it, 3-D, or 2-D for one sequence, in
    ``layout`` ``"NLC"`` or ``"NCL"``; the result has a row per sequence (1-D for one). A column
    with a single 1 gives a, c, g or t (u with ``rna``), a column of zeros gives n; any other
    column raises ``ValueError``.

    >>> bytes(quilem.from_one_hot(quilem.one_hot("acgtn")))
    b'acgtn'
    """
    return _quilem.from_one_hot(array, layout, rna)
