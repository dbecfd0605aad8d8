from typing import Literal, Sequence, Union

import numpy as np
import numpy.typing as npt

__version__: str

Letters = Union[str, bytes, Sequence[Union[str, bytes]], npt.NDArray[np.uint8]]
Layout = Literal["NLC", "NCL"]
OneHotDType = Union[str, type, np.dtype]

def one_hot(sequences: Letters, layout: Layout = "NLC", dtype: OneHotDType = "uint8") -> npt.NDArray: ...
def from_one_hot(array: npt.NDArray, layout: Layout = "NLC", rna: bool = False) -> npt.NDArray[np.uint8]: ...
