/*
 * Converts between letters and one-hot arrays for Python callers. OneHot and FromOneHot check the
 * arguments and pick the template for the dtype; MakeOneHot and LettersOf then allocate the result
 * and fill it sequence by sequence through RunInPieces. The lambdas given to it run without the
 * interpreter's lock, so they work on raw pointers taken beforehand and touch no Python object. A
 * sequence's block is length * 4 values in a row in either layout, so block i starts at i * length
 * * 4.
 */
#include "python/module/one_hot_binding.h"

#include <pybind11/numpy.h>
#include <string>

#include "python/module/interruptible.h"
#include "python/module/letter_rows.h"
#include "python/module/one_hot.h"

namespace py = pybind11;

namespace {

// About this many values between two looks for a signal: a few milliseconds of work.
constexpr std::size_t kValuesAPiece = std::size_t{1} << 22;

TOneHotLayout LayoutOf(const std::string& layout, const char* what) {
    if (layout == "NLC") {
        return olChannelsLast;
    }
    if (layout == "NCL") {
        return olChannelsFirst;
    }
    throw py::value_error(std::string(what) + ": layout is \"NLC\" (N, length, 4) or \"NCL\" (N, 4, length), not \"" +
                          layout + "\"");
}

// With 1000 letters a row has 4000 values, so a piece is 4194304 / 4000 = 1048 rows. The inner max
// keeps empty rows from dividing by zero; the outer one gives a row larger than a piece a step of
// 1, since RunInPieces would not advance with 0.
std::size_t RowsAPiece(std::size_t valuesARow) {
    return std::max<std::size_t>(1, kValuesAPiece / std::max<std::size_t>(1, valuesARow));
}

template <class T> py::array MakeOneHot(const TLetterRows& letters, TOneHotLayout layout) {
    const auto count = static_cast<py::ssize_t>(letters.rows.size());
    const auto length = static_cast<py::ssize_t>(letters.length);
    std::vector<py::ssize_t> shape;
    // Three sequences of 50 letters give (3, 50, 4) or (3, 4, 50); one given alone has no first
    // axis.
    if (!letters.single) {
        shape.push_back(count);
    }
    if (layout == olChannelsLast) {
        shape.insert(shape.end(), {length, 4});
    } else {
        shape.insert(shape.end(), {4, length});
    }
    py::array_t<T> out(shape);
    T* base = out.mutable_data();
    const std::size_t block = letters.length * 4;
    // FillOneHot writes all length * 4 values of a block, so the new array needs no clearing
    // first.
    RunInPieces(letters.rows.size(), RowsAPiece(block), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            FillOneHot(letters.rows[i], letters.length, layout, base + i * block);
        }
    });
    return out;
}

py::array OneHot(const py::object& sequences, const std::string& layoutText, const py::object& dtypeArgument) {
    const TOneHotLayout layout = LayoutOf(layoutText, "one_hot");
    const py::dtype dtype = py::dtype::from_args(dtypeArgument);
    // Without ragged, sequences of unequal length are refused, so MakeOneHot can read
    // letters.length letters from each row. This object must outlive the fill, as it holds the
    // owner of the letters.
    const TLetterRows letters = ReadLetterRows(sequences, "one_hot");
    // The test is for the same dtype object, so a float32 in foreign byte order matches none of
    // these and is refused.
    if (dtype.is(py::dtype::of<std::uint8_t>())) {
        return MakeOneHot<std::uint8_t>(letters, layout);
    }
    if (dtype.is(py::dtype::of<bool>())) {
        return MakeOneHot<bool>(letters, layout);
    }
    if (dtype.is(py::dtype::of<float>())) {
        return MakeOneHot<float>(letters, layout);
    }
    if (dtype.is(py::dtype::of<double>())) {
        return MakeOneHot<double>(letters, layout);
    }
    throw py::value_error("one_hot: dtype is uint8, bool, float32 or float64, not " +
                          std::string(py::str(static_cast<const py::handle&>(dtype))));
}

template <class T> py::array LettersOf(const py::array& given, TOneHotLayout layout, bool rna) {
    // FromOneHot has matched T to the array's dtype, so this changes at most the memory order.
    auto array = py::array_t<T, py::array::c_style>::ensure(given);
    if (!array) {
        throw py::error_already_set();
    }
    const bool single = array.ndim() == 2;
    // For 3 dimensions this is axis 2 with NLC and 1 with NCL; for 2 dimensions, 1 and 0.
    // FromOneHot lets in no other number of dimensions, and 1 with NCL would give -1.
    const py::ssize_t channelAxis = array.ndim() - (layout == olChannelsLast ? 1 : 2);
    if (array.shape(channelAxis) != 4) {
        throw py::value_error("from_one_hot: axis " + std::to_string(channelAxis) +
                              " holds the 4 channels a c g t, not " + std::to_string(array.shape(channelAxis)));
    }
    const std::size_t count = single ? 1 : static_cast<std::size_t>(array.shape(0));
    const auto length =
        static_cast<std::size_t>(array.shape(layout == olChannelsLast ? array.ndim() - 2 : array.ndim() - 1));
    std::vector<py::ssize_t> shape;
    if (!single) {
        shape.push_back(static_cast<py::ssize_t>(count));
    }
    shape.push_back(static_cast<py::ssize_t>(length));
    py::array_t<std::uint8_t> out(shape);
    std::uint8_t* letters = out.mutable_data();
    const T* base = array.data();
    const std::size_t block = length * 4;
    // The first sequence that is no one-hot block, and its position there.
    std::size_t badRow = count;
    std::size_t badPosition = 0;
    RunInPieces(count, RowsAPiece(block), [&](std::size_t begin, std::size_t end) {
        // While badRow equals count, no bad row was found. After one is found the pieces left
        // still run but do no work, so the first in order is reported.
        for (std::size_t i = begin; i < end && badRow == count; ++i) {
            const std::size_t at = LettersOfOneHot(base + i * block, length, layout, rna, letters + i * length);
            if (at != length) {
                badRow = i;
                badPosition = at;
            }
        }
    });
    if (badRow != count) {
        throw py::value_error("from_one_hot: position " + std::to_string(badPosition + 1) + " of sequence " +
                              std::to_string(badRow + 1) + " is neither a single 1 nor all zeros");
    }
    return out;
}

py::array FromOneHot(const py::array& array, const std::string& layoutText, bool rna) {
    const TOneHotLayout layout = LayoutOf(layoutText, "from_one_hot");
    if (array.ndim() != 2 && array.ndim() != 3) {
        throw py::value_error("from_one_hot: a one-hot array has 3 dimensions, or 2 for one sequence, not " +
                              std::to_string(array.ndim()));
    }
    const py::dtype dtype = array.dtype();
    if (dtype.is(py::dtype::of<std::uint8_t>())) {
        return LettersOf<std::uint8_t>(array, layout, rna);
    }
    if (dtype.is(py::dtype::of<bool>())) {
        return LettersOf<bool>(array, layout, rna);
    }
    if (dtype.is(py::dtype::of<float>())) {
        return LettersOf<float>(array, layout, rna);
    }
    if (dtype.is(py::dtype::of<double>())) {
        return LettersOf<double>(array, layout, rna);
    }
    throw py::type_error("from_one_hot: a one-hot array is uint8, bool, float32 or float64, not " +
                         std::string(py::str(static_cast<const py::handle&>(dtype))));
}

} // namespace

// The default dtype is made here, at import, which loads numpy's C interface.
void BindOneHot(py::module_& module) {
    module.def("one_hot", &OneHot, py::arg("sequences"), py::arg("layout") = "NLC",
               py::arg("dtype") = py::dtype::of<std::uint8_t>());
    module.def("from_one_hot", &FromOneHot, py::arg("array"), py::arg("layout") = "NLC", py::arg("rna") = false);
}
