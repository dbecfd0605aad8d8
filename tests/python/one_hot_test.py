import numpy as np
import pytest

import quilem

A, C, G, T, NONE = [1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1], [0, 0, 0, 0]


def Row(name, **fields):
    return pytest.param(fields, id=name)


@pytest.mark.parametrize("row", [
    Row("lower_case", letters="acgt", columns=[A, C, G, T]),
    Row("upper_case", letters="ACGT", columns=[A, C, G, T]),
    Row("u_is_t", letters="uU", columns=[T, T]),
    Row("n_and_iupac_codes_are_zeros", letters="nNrYsw", columns=[NONE] * 6),
    Row("gap_and_blank_are_zeros", letters="-. *", columns=[NONE] * 4),
    Row("bytes_with_nul_and_high_bytes", letters=b"a\x00\xffT\x80", columns=[A, NONE, NONE, T, NONE]),
    Row("empty_sequence", letters="", columns=[]),
])
def TestEachLetterGivesItsColumn(row):
    got = quilem.one_hot(row["letters"])
    assert got.dtype == np.uint8
    assert got.shape == (len(row["letters"]), 4)
    assert got.tolist() == row["columns"]


def RandomLetters(count, length, seed=5):
    return np.random.default_rng(seed).choice(np.frombuffer(b"acgtnACGTNu-", np.uint8), size=(count, length))


@pytest.mark.parametrize("row", [
    Row("one_str", given="acgtn", nlc=(5, 4), ncl=(4, 5)),
    Row("one_bytes", given=b"acg", nlc=(3, 4), ncl=(4, 3)),
    Row("list_of_str", given=["acg", "ttt"], nlc=(2, 3, 4), ncl=(2, 4, 3)),
    Row("tuple_of_bytes_and_str", given=(b"ac", "gt", "nn"), nlc=(3, 2, 4), ncl=(3, 4, 2)),
    Row("empty_list", given=[], nlc=(0, 0, 4), ncl=(0, 4, 0)),
    Row("array_of_one_sequence", given=np.frombuffer(b"acgta", np.uint8), nlc=(5, 4), ncl=(4, 5)),
    Row("array_of_rows", given=RandomLetters(7, 9), nlc=(7, 9, 4), ncl=(7, 4, 9)),
])
def TestShapeFollowsTheLayout(row):
    nlc = quilem.one_hot(row["given"], layout="NLC")
    ncl = quilem.one_hot(row["given"], layout="NCL")
    assert nlc.shape == row["nlc"]
    assert ncl.shape == row["ncl"]
    # The two layouts hold the same columns: one is the other with its last two axes swapped.
    assert np.array_equal(np.swapaxes(nlc, -1, -2), ncl)


def TestStringsAndArraysOfTheSameLettersAgree():
    letters = RandomLetters(40, 33)
    strings = [bytes(row).decode("ascii") for row in letters]
    assert np.array_equal(quilem.one_hot(strings), quilem.one_hot(letters))
    assert np.array_equal(quilem.one_hot([s.encode() for s in strings]), quilem.one_hot(letters))


def TestAViewWithStepsIsReadAsItsLetters():
    letters = RandomLetters(30, 50)
    view = letters[::3, 7::2]
    assert not view.flags.c_contiguous
    assert np.array_equal(quilem.one_hot(view), quilem.one_hot(np.ascontiguousarray(view)))


@pytest.mark.parametrize("dtype", [np.uint8, np.bool_, np.float32, np.float64, "float32"])
def TestEveryDtypeHoldsTheSameValues(dtype):
    letters = RandomLetters(6, 20)
    got = quilem.one_hot(letters, dtype=dtype)
    assert got.dtype == np.dtype(dtype)
    assert np.array_equal(got.astype(np.uint8), quilem.one_hot(letters))


@pytest.mark.parametrize("layout", ["NLC", "NCL"])
@pytest.mark.parametrize("dtype", [np.uint8, np.bool_, np.float32, np.float64])
def TestRoundTripGivesTheLettersWithNForTheOthers(layout, dtype):
    letters = RandomLetters(25, 31)
    back = quilem.from_one_hot(quilem.one_hot(letters, layout=layout, dtype=dtype), layout=layout)
    expected = np.frombuffer(bytes(letters.tobytes()).lower().replace(b"u", b"t").replace(b"-", b"n"), np.uint8)
    assert back.dtype == np.uint8
    assert np.array_equal(back, expected.reshape(letters.shape))


def TestRoundTripOfRnaWritesU():
    assert bytes(quilem.from_one_hot(quilem.one_hot("acgut"), rna=True)) == b"acguu"


@pytest.mark.parametrize("row", [
    Row("ragged_list", call=lambda: quilem.one_hot(["acg", "ac"]), error=ValueError,
        words="one_hot: sequence 2 is 2 long and sequence 1 is 3; the rows of an array are of one length"),
    Row("character_outside_ascii", call=lambda: quilem.one_hot(["acg", "acé"]), error=ValueError,
        words="one_hot: sequence 2 holds a character outside ASCII"),
    Row("number_in_the_list", call=lambda: quilem.one_hot(["acg", 7]), error=TypeError,
        words="one_hot: sequence 2 is a int, not a str or bytes"),
    Row("a_number_alone", call=lambda: quilem.one_hot(3), error=TypeError,
        words="one_hot: sequences are a str, bytes, a list of them or a uint8 array, not a int"),
    Row("array_of_codes_not_letters", call=lambda: quilem.one_hot(np.zeros((2, 3), np.int64)), error=TypeError,
        words="one_hot: an array of letters is uint8 (ASCII), not int64"),
    Row("array_of_three_dimensions", call=lambda: quilem.one_hot(np.zeros((2, 3, 4), np.uint8)), error=ValueError,
        words="one_hot: an array of letters has 1 or 2 dimensions, not 3"),
    Row("unknown_layout", call=lambda: quilem.one_hot("acgt", layout="NWC"), error=ValueError,
        words='one_hot: layout is "NLC" (N, length, 4) or "NCL" (N, 4, length), not "NWC"'),
    Row("integer_dtype", call=lambda: quilem.one_hot("acgt", dtype=np.int32), error=ValueError,
        words="one_hot: dtype is uint8, bool, float32 or float64, not int32"),
    Row("two_ones_in_a_column", call=lambda: quilem.from_one_hot(np.array([[[1, 0, 0, 0], [0, 1, 1, 0]]], np.uint8)),
        error=ValueError, words="from_one_hot: position 2 of sequence 1 is neither a single 1 nor all zeros"),
    Row("a_half_in_a_column", call=lambda: quilem.from_one_hot(np.array([[0.5, 0, 0, 0]], np.float32)),
        error=ValueError, words="from_one_hot: position 1 of sequence 1 is neither a single 1 nor all zeros"),
    Row("a_later_sequence", call=lambda: quilem.from_one_hot(
        np.stack([quilem.one_hot("acgt")] * 3 + [np.full((4, 4), 2, np.uint8)])),
        error=ValueError, words="from_one_hot: position 1 of sequence 4 is neither a single 1 nor all zeros"),
    Row("five_channels", call=lambda: quilem.from_one_hot(np.zeros((2, 3, 5), np.uint8)), error=ValueError,
        words="from_one_hot: axis 2 holds the 4 channels a c g t, not 5"),
    Row("channels_last_read_as_first", call=lambda: quilem.from_one_hot(np.zeros((2, 3, 4), np.uint8), layout="NCL"),
        error=ValueError, words="from_one_hot: axis 1 holds the 4 channels a c g t, not 3"),
    Row("letters_not_one_hot", call=lambda: quilem.from_one_hot(np.zeros(7, np.uint8)), error=ValueError,
        words="from_one_hot: a one-hot array has 3 dimensions, or 2 for one sequence, not 1"),
    Row("integer_one_hot", call=lambda: quilem.from_one_hot(np.zeros((3, 4), np.int16)), error=TypeError,
        words="from_one_hot: a one-hot array is uint8, bool, float32 or float64, not int16"),
])
def TestRefusalsSayWhy(row):
    with pytest.raises(row["error"]) as raised:
        row["call"]()
    assert str(raised.value) == row["words"]

