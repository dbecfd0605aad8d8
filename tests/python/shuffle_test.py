import collections
import os
import subprocess

import numpy as np
import pytest

import quilem

CLI = os.environ["QUILEM_CLI"]


def Row(name, **fields):
    return pytest.param(fields, id=name)


def Words(sequence, k):
    return collections.Counter(sequence[i:i + k] for i in range(len(sequence) - k + 1))


def RandomSequences(count, length, seed, alphabet="acgt"):
    rng = np.random.default_rng(seed)
    return ["".join(rng.choice(list(alphabet), size=length)) for _ in range(count)]


def CliShuffles(records, args, tmp_path):
    """The letters of quilem-cli --shuffle of a FASTA file of `records`, on one thread: the
    module's own threads are held against one thread below."""
    fasta = tmp_path / "records.fa"
    fasta.write_text("".join(f">r{i + 1}\n{s}\n" for i, s in enumerate(records)))
    done = subprocess.run([CLI, "--shuffle", str(fasta), *args, "-j", "1", "-q", "--fasta", "-w", "0", "-o", "-"],
                          capture_output=True)
    assert done.returncode == 0, done.stderr
    return done.stdout.decode("ascii").split("\n")[1:-1:2]


MIXED = ["acgtTTGACCAnnacgtaggat", "uuacgUAGCu", "a", "", "NNNN", "acgt-acgt.acgtacgt", "ggggg"] + \
    RandomSequences(5, 300, seed=1)


@pytest.mark.parametrize("row", [
    Row("dinucleotides", kw=dict(k=2, seed=3), args=["-k", "2", "-s", "3"]),
    Row("single_letters", kw=dict(k=1, seed=4), args=["-k", "1", "-s", "4"]),
    Row("trinucleotides_three_shuffles", kw=dict(k=3, shuffles=3, seed=5), args=["-k", "3", "--shuffles", "3", "-s", "5"]),
    Row("windows_of_ten", kw=dict(k=2, window=10, seed=6), args=["-k", "2", "--window", "10", "-s", "6"]),
    Row("words_of_six", kw=dict(k=6, shuffles=2, seed=7), args=["-k", "6", "--shuffles", "2", "-s", "7"]),
])
def TestTheLettersOfTheCommandLine(row, tmp_path):
    assert quilem.shuffle(MIXED, **row["kw"]) == CliShuffles(MIXED, row["args"], tmp_path)


@pytest.mark.parametrize("k", [1, 2, 3, 4])
def TestEveryShuffleKeepsEveryWordCountAndTheFirstLetters(k):
    sequences = RandomSequences(50, 120, seed=k) + RandomSequences(20, 40, seed=k + 10, alphabet="acgu")
    shuffled = quilem.shuffle(sequences, k=k, shuffles=4, seed=11)
    assert len(shuffled) == 4 * len(sequences)
    changed = 0
    for i, s in enumerate(shuffled):
        original = sequences[i // 4]
        assert Words(s, k) == Words(original, k)
        assert s[:k - 1] == original[:k - 1]
        changed += s != original
    assert changed > len(shuffled) * 0.9


def TestEveryShuffleIsAsLikely():
    # acagacat has 3 dinucleotide shuffles (a's exits c, g, c before its last, t): each seed its own draw.
    seen = collections.Counter(quilem.shuffle("acagacat", k=2, seed=seed) for seed in range(3000))
    assert sorted(seen) == ["acacagat", "acagacat", "agacacat"]
    assert all(850 < n < 1150 for n in seen.values()), seen


def TestEachRowHasItsOwnStream():
    x, y, z = RandomSequences(3, 200, seed=9)
    one = quilem.shuffle([x, y], seed=2)
    # A row's shuffle depends on its place and the seed, not on the rows beside it.
    assert quilem.shuffle([z, y], seed=2)[1] == one[1]
    # Two equal rows are two shuffles, not one shuffle twice.
    same = quilem.shuffle([y, y], seed=2)
    assert same[0] != same[1]


def TestThreadsGiveTheSameShuffles():
    sequences = RandomSequences(300, 500, seed=4)
    one = quilem.shuffle(sequences, k=3, shuffles=2, seed=8, threads=1)
    for threads in [2, 5, 16]:
        assert quilem.shuffle(sequences, k=3, shuffles=2, seed=8, threads=threads) == one


def Letters(sequences):
    return np.frombuffer("".join(sequences).encode(), np.uint8).reshape(len(sequences), -1)


def TestKindsComeBackAsGiven():
    sequences = RandomSequences(6, 40, seed=5)
    strings = quilem.shuffle(sequences, seed=1, shuffles=2)
    assert quilem.shuffle(sequences[0], seed=1) == strings[0]
    assert quilem.shuffle([s.encode() for s in sequences], seed=1, shuffles=2) == [s.encode() for s in strings]
    rows = quilem.shuffle(Letters(sequences), seed=1, shuffles=2)
    assert rows.dtype == np.uint8 and rows.shape == (12, 40)
    assert np.array_equal(rows, Letters(strings))
    assert bytes(quilem.shuffle(Letters(sequences)[0], seed=1)) == strings[0].encode()
    for layout in ["NLC", "NCL"]:
        for dtype in [np.uint8, np.bool_, np.float32]:
            hot = quilem.shuffle(quilem.one_hot(sequences, layout=layout, dtype=dtype), seed=1, shuffles=2,
                                 layout=layout)
            assert hot.dtype == np.dtype(dtype)
            assert np.array_equal(hot, quilem.one_hot(strings, layout=layout, dtype=dtype))


# A record's shuffles are made four at a time: those past the first four must still be the ones
# of their own numbers, in one-hot arrays as in letters, on one thread as on several.
def TestShufflesPastTheFirstFourKeepTheirNumbers():
    sequences = RandomSequences(5, 60, seed=9)
    strings = quilem.shuffle(sequences, k=3, seed=4, shuffles=9)
    assert quilem.shuffle(sequences, k=3, seed=4, shuffles=9, threads=1) == strings
    assert strings[5::9] == quilem.shuffle(sequences, k=3, seed=4, shuffles=6)[5::6]
    for threads in [1, 3]:
        hot = quilem.shuffle(quilem.one_hot(sequences), k=3, seed=4, shuffles=9, threads=threads)
        assert np.array_equal(hot, quilem.one_hot(strings))


def TestOneHotKeepsTheZeroColumnsInPlace():
    hot = quilem.one_hot(["acgtnnacgtacgaacgt"])
    shuffled = quilem.shuffle(hot, seed=3)
    assert np.array_equal(shuffled.sum(axis=2) == 0, hot.sum(axis=2) == 0)
    assert bytes(quilem.from_one_hot(shuffled[0]))[4:6] == b"nn"


def CliWords(args):
    done = subprocess.run([CLI, "--shuffle", "x.fa", *args, "-o", "-"], capture_output=True)
    assert done.returncode == 2
    return "\n".join(line.removeprefix("quilem-cli: ") for line in done.stderr.decode().splitlines())


@pytest.mark.parametrize("row", [
    Row("k_of_0", kw=dict(k=0), args=["-k", "0"]),
    Row("k_of_17", kw=dict(k=17), args=["-k", "17"]),
    Row("no_shuffle", kw=dict(shuffles=0), args=["--shuffles", "0"]),
    Row("window_of_0", kw=dict(window=0), args=["--window", "0"]),
    Row("seed_below_0", kw=dict(seed=-1), args=["--seed", "-1"]),
    Row("threads_too_many", kw=dict(threads=65), args=["--threads", "65"]),
])
def TestRefusalsInTheCommandLinesWords(row):
    with pytest.raises(ValueError) as raised:
        quilem.shuffle("acgt", **row["kw"])
    assert str(raised.value) == CliWords(row["args"])


@pytest.mark.parametrize("row", [
    Row("two_ones_in_a_column", given=np.array([[[1, 1, 0, 0]]], np.uint8), error=ValueError,
        words="shuffle: position 1 of sequence 1 is neither a single 1 nor all zeros"),
    Row("one_hot_of_two_dimensions", given=np.zeros((5, 4), np.float32), error=ValueError,
        words="shuffle: a one-hot array has 3 dimensions, not 2"),
    Row("five_channels", given=np.zeros((2, 3, 5), np.uint8), error=ValueError,
        words="shuffle: axis 2 of a one-hot array holds the 4 channels a c g t, not 5"),
    Row("a_number", given=12, error=TypeError,
        words="shuffle: sequences are a str, bytes, a list of them or a uint8 array, not a int"),
])
def TestArgumentsRefused(row):
    with pytest.raises(row["error"]) as raised:
        quilem.shuffle(row["given"], seed=1)
    assert str(raised.value) == row["words"]
