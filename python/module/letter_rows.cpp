/*
 * Turns the sequences a Python caller gives into pointers and lengths that plain C++ loops can
 * read. ReadLetterRows tries an array first, then a lone str or bytes, then a sequence of them,
 * whose items go through BytesOf. On success the pointers lead into memory owned by Python objects
 * and keep holds the owner, so the rows may be used only while keep, or another reference to that
 * owner, lives. Reading the sequences needs the interpreter's lock; afterwards the letters can be
 * read without it.
 */
#include "python/module/letter_rows.h"

#include <string>

namespace py = pybind11;

namespace {

// The bytes of one sequence given as str (ASCII only: a letter is one byte) or bytes.
std::pair<const std::uint8_t*, std::size_t> BytesOf(const py::handle& item, std::size_t index, const char* what) {
    if (PyUnicode_Check(item.ptr())) {
#if PY_VERSION_HEX < 0x030C0000
        // Before Python 3.12 a str may still have to be put in its compact form.
        if (PyUnicode_READY(item.ptr()) != 0) {
            throw py::error_already_set();
        }
#endif
        // In an ASCII str the length in characters is also the length in bytes, which the pair
        // returned below relies on.
        if (!PyUnicode_IS_ASCII(item.ptr())) {
            throw py::value_error(std::string(what) + ": sequence " + std::to_string(index + 1) +
                                  " holds a character outside ASCII");
        }
        // The pointer is borrowed: it is good only while the caller holds a reference to the item.
        return {reinterpret_cast<const std::uint8_t*>(PyUnicode_DATA(item.ptr())),
                static_cast<std::size_t>(PyUnicode_GET_LENGTH(item.ptr()))};
    }
    if (PyBytes_Check(item.ptr())) {
        return {reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(item.ptr())),
                static_cast<std::size_t>(PyBytes_GET_SIZE(item.ptr()))};
    }
    throw py::type_error(std::string(what) + ": sequence " + std::to_string(index + 1) + " is a " +
                         std::string(py::str(py::type::handle_of(item).attr("__name__"))) + ", not a str or bytes");
}

} // namespace

TLetterRows ReadLetterRows(const py::handle& sequences, const char* what, bool ragged) {
    TLetterRows letters;
    if (py::isinstance<py::array>(sequences)) {
        auto array = py::reinterpret_borrow<py::array>(sequences);
        // Tested before ensure, which would turn a bool array into uint8 instead of refusing it.
        if (!array.dtype().is(py::dtype::of<std::uint8_t>())) {
            throw py::type_error(std::string(what) + ": an array of letters is uint8 (ASCII), not " +
                                 std::string(py::str(static_cast<const py::handle&>(array.dtype()))));
        }
        if (array.ndim() != 1 && array.ndim() != 2) {
            throw py::value_error(std::string(what) + ": an array of letters has 1 or 2 dimensions, not " +
                                  std::to_string(array.ndim()));
        }
        // A view with steps of its own (a slice, a transpose) is read from a contiguous copy.
        auto contiguous = py::array_t<std::uint8_t, py::array::c_style>::ensure(array);
        if (!contiguous) {
            throw py::error_already_set();
        }
        // An array of shape (3, 50) gives count 3, length 50 and rows at base, base + 50 and base
        // + 100; a 1-D array of 50 letters gives a single row.
        letters.single = contiguous.ndim() == 1;
        const std::size_t count = letters.single ? 1 : static_cast<std::size_t>(contiguous.shape(0));
        letters.length = static_cast<std::size_t>(contiguous.shape(contiguous.ndim() - 1));
        const auto* base = contiguous.data();
        letters.rows.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            letters.rows.push_back(base + i * letters.length);
        }
        letters.lengths.assign(count, letters.length);
        letters.isBytes.assign(count, true);
        // Moving the handle leaves the array's memory where it is, so the row pointers stay good.
        letters.keep = std::move(contiguous);
        return letters;
    }
    if (PyUnicode_Check(sequences.ptr()) || PyBytes_Check(sequences.ptr())) {
        auto [data, length] = BytesOf(sequences, 0, what);
        letters.single = true;
        letters.length = length;
        letters.rows.push_back(data);
        letters.lengths.push_back(length);
        letters.isBytes.push_back(PyBytes_Check(sequences.ptr()) != 0);
        letters.keep = py::reinterpret_borrow<py::object>(sequences);
        return letters;
    }
    // A str and bytes are sequences too, so they have to be taken above; a set or a generator is
    // refused here.
    if (!PySequence_Check(sequences.ptr())) {
        throw py::type_error(std::string(what) +
                             ": sequences are a str, bytes, a list of them or a uint8 array, not a " +
                             std::string(py::str(py::type::handle_of(sequences).attr("__name__"))));
    }
    // A tuple of the items holds every str while they are read, whatever the caller's list does.
    auto items = py::reinterpret_steal<py::tuple>(PySequence_Tuple(sequences.ptr()));
    if (!items) {
        throw py::error_already_set();
    }
    letters.rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto [data, length] = BytesOf(items[i], i, what);
        // The first item sets the length. With ragged it stays that of the first item, so a reader
        // must go by lengths; an empty list leaves it 0, with no rows.
        if (i == 0) {
            letters.length = length;
        } else if (length != letters.length && !ragged) {
            throw py::value_error(std::string(what) + ": sequence " + std::to_string(i + 1) + " is " +
                                  std::to_string(length) + " long and sequence 1 is " + std::to_string(letters.length) +
                                  "; the rows of an array are of one length");
        }
        letters.rows.push_back(data);
        letters.lengths.push_back(length);
        letters.isBytes.push_back(PyBytes_Check(items[i].ptr()) != 0);
    }
    letters.keep = std::move(items);
    return letters;
}
