"""Random and shuffled nucleotide sequences from QUILEM's engine, as strings or numpy arrays.

The records are those of the command line ``quilem-cli``: the same values and seed give the same
letters, on every machine and any number of threads. Arrays are ``uint8`` ASCII letters, one row
a sequence, or one-hot arrays in the layouts that deep-learning libraries take.

The functions raise ``ValueError`` for a refused value, with the words the command line prints,
``TypeError`` for an argument of the wrong kind and ``OSError`` for a file that cannot be
written; a long call stops with ``KeyboardInterrupt`` at Ctrl-C.
"""

import os
import warnings

from . import _quilem

__version__ = _quilem.__version__

__all__ = ["generate", "letters", "write", "shuffle", "one_hot", "from_one_hot"]

# The command line's option for each keyword; the values are handed to it as its text, so that
# the command line reads and refuses them, in its own words.
_RECORD_OPTIONS = {
    "length": "--length", "count": "--count", "a": "-a", "c": "-c", "g": "-g", "t": "-t", "gc": "--gc",
    "rna": "--rna", "seed": "--seed", "first_record": "--first-record", "like": "--like", "order": "--order",
    "shape": "--shape", "threads": "--threads", "upper": "--upper",
}
_FILE_OPTIONS = {
    "fasta": "--fasta", "fastq": "--fastq", "desktop": "--desktop", "quality": "--quality", "paired": "--paired",
    "width": "--width", "lower": "--lower", "prefix": "--prefix", "compress": "--compress", "level": "--level",
    "no_eof_block": "--no-eof-block", "index": "--index", "report": "--report",
}
_FLAGS = {"rna", "fasta", "fastq", "desktop", "upper", "lower", "compress", "no_eof_block", "index"}
_READ_FILES = {"like", "shape"}
_PATHS = {"like", "shape", "paired", "report"}


def _Arguments(values):
    args = []
    for name, value in values.items():
        if value is None:
            continue
        option = _RECORD_OPTIONS.get(name) or _FILE_OPTIONS[name]
        if name in _FLAGS:
            if not isinstance(value, bool):
                raise TypeError(f"{name} is True or False, not {value!r}")
            if value:
                args.append(option)
            continue
        if name in _PATHS:
            value = os.fspath(value)
            if name in _READ_FILES and value != "-":
                # A file that cannot be read is the system's error, with its number and name.
                open(value, "rb").close()
        elif isinstance(value, bool):
            raise TypeError(f"{name} is a number, not {value!r}")
        args += [option, str(value)]
    return args


def _Warn(err):
    for line in err.splitlines():
        if ": warning: " in line:
            warnings.warn(line.split(": warning: ", 1)[1], RuntimeWarning, stacklevel=3)


def generate(length=None, count=None, *, a=None, c=None, g=None, t=None, gc=None, rna=False, seed=None,
             first_record=None, like=None, order=None, shape=None, threads=None, upper=False):
    """Random records as a list of ``(name, sequence)`` pairs of str.

    The values are those of ``quilem-cli``, by keyword: ``length`` letters in each of ``count``
    records (the command line's defaults, 100 and 1, where not given); the percent of ``a``, ``c``, ``g`` and ``t``, or ``gc`` for c
    and g together, the letters not named sharing what the named ones leave (default 25 each);
    ``rna`` for u in place of t; ``seed``, 0 to 4294967295 (default: a new one each call);
    ``first_record`` K for records K to K + count - 1 of the run that the same seed makes;
    ``like`` a FASTA or FASTQ file whose composition the letters take, with ``order`` K for a
    Markov chain of order K counted in it; ``shape`` a genome (its .fai, FASTA or FASTQ) whose
    records' names and lengths the records take; ``threads`` to draw on; ``upper`` for capitals
    (default: lower case, as in the command line's default layout). For the same values and seed
    the letters are those that ``quilem-cli`` writes, on any number of threads.

    A value the command line refuses raises ``ValueError`` with its words; a file of ``like``
    or ``shape`` that cannot be read raises ``OSError``.

    >>> quilem.generate(length=5, count=2, seed=0)
    [('1', 'acaga'), ('2', 'taagt')]
    """
    records, err = _quilem.generate(_Arguments(dict(
        length=length, count=count, a=a, c=c, g=g, t=t, gc=gc, rna=rna, seed=seed, first_record=first_record,
        like=like, order=order, shape=shape, threads=threads, upper=upper)))
    _Warn(err)
    return records


def letters(length=None, count=None, *, a=None, c=None, g=None, t=None, gc=None, rna=False, seed=None,
            first_record=None, like=None, order=None, shape=None, threads=None, upper=False):
    """The letters of ``generate()``'s records as a ``uint8`` array of ASCII, shape (count, length).

    The values are ``generate()``'s; the array is filled in place as the engine draws, a row a
    record. Records of a ``shape`` must be of one length here. ``one_hot()`` takes the array as
    it is.

    >>> bytes(quilem.letters(length=5, count=2, seed=0)[1])
    b'taagt'
    """
    rows, err = _quilem.letters(_Arguments(dict(
        length=length, count=count, a=a, c=c, g=g, t=t, gc=gc, rna=rna, seed=seed, first_record=first_record,
        like=like, order=order, shape=shape, threads=threads, upper=upper)))
    _Warn(err)
    return rows


def write(path, length=None, count=None, *, a=None, c=None, g=None, t=None, gc=None, rna=False, seed=None,
          first_record=None, like=None, order=None, shape=None, threads=None, fasta=False, fastq=False,
          desktop=False, quality=None, paired=None, width=None, upper=False, lower=False, prefix=None,
          compress=False, level=None, no_eof_block=False, index=False, report=None):
    """A whole run into the file ``path``, byte for byte as ``quilem-cli -o path`` writes it.

    Besides ``generate()``'s values, those of the layout (``fasta``, ``fastq`` with ``quality``
    and ``paired`` FILE for the second mates, ``desktop``, ``width``, ``upper``, ``lower``,
    ``prefix``; without them the layout follows the file's name, as on the command line), of compression
    (``compress``, or a name ending in .gz or .bgz; ``level``, ``no_eof_block``), ``index`` for
    the .fai (and .gzi) beside it, and ``report`` FILE for the run's JSON report, which
    ``quilem-cli --check`` makes again.

    A refused value raises ``ValueError``; a file that cannot be written raises ``OSError`` with
    the system's error number and the file's name, and the file keeps the whole records written
    before it, as the command line leaves it; Ctrl-C does the same and raises
    ``KeyboardInterrupt``.

    >>> quilem.write("reads.fa", length=150, count=1000, seed=42, fasta=True, index=True)
    """
    err = _quilem.write(["--output", os.fspath(path)] + _Arguments(dict(
        length=length, count=count, a=a, c=c, g=g, t=t, gc=gc, rna=rna, seed=seed, first_record=first_record,
        like=like, order=order, shape=shape, threads=threads, fasta=fasta, fastq=fastq, desktop=desktop,
        quality=quality, paired=paired, width=width, upper=upper, lower=lower, prefix=prefix, compress=compress,
        level=level,
        no_eof_block=no_eof_block, index=index, report=report)))
    _Warn(err)


def shuffle(sequences, k=2, shuffles=1, seed=None, *, window=None, layout="NLC", threads=None):
    """Exact, uniform k-let shuffles of sequences, in the kind they are given.

    Every overlapping word of ``k`` letters (1 to 16; 2: the dinucleotides) stands in each
    shuffle as often as in its sequence, the first k - 1 letters stay, and every such permutation
    is equally likely. a, c, g, t and u in either case are shuffled; any other byte (n, a gap)
    stays in its place and the letters between two of them are shuffled apart, as are those of
    each ``window`` of that many letters; each position keeps its case.

    ``sequences`` is a str or bytes, a list of them (of any lengths), a ``uint8`` array of ASCII
    letters (1-D, or 2-D with a row a sequence), or a one-hot array of three dimensions as
    ``one_hot()`` makes it in ``layout``. The result is of the same kind: with ``shuffles`` N > 1,
    the N shuffles of sequence 1, then those of sequence 2, and so on, as a list or as the rows of
    the array. Each sequence's shuffles have streams of their own from ``seed``, so the result is
    the same on any number of ``threads`` (default: every usable core), and the letters are
    those of ``quilem-cli --shuffle FILE -k K --shuffles N -s SEED`` for a FILE of the same records.
    Without ``seed``, each call takes a new one.

    >>> quilem.shuffle("acgtacgatcgattgca", k=2, seed=1)
    'acgcattgacgtcgata'
    """
    values = ["-k", str(k), "--shuffles", str(shuffles)]
    if seed is not None:
        values += ["--seed", str(seed)]
    if window is not None:
        values += ["--window", str(window)]
    if threads is not None:
        values += ["--threads", str(threads)]
    return _quilem.shuffle(sequences, values, layout)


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
