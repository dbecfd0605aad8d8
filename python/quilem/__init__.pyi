import os
from typing import List, Literal, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

Letters = Union[str, bytes, Sequence[Union[str, bytes]], npt.NDArray[np.uint8]]
Layout = Literal["NLC", "NCL"]
OneHotDType = Union[str, type, np.dtype]

ShuffleInput = Union[str, bytes, Sequence[Union[str, bytes]], npt.NDArray]

def shuffle(sequences: ShuffleInput, k: int = 2, shuffles: int = 1, seed: Optional[int] = None, *,
            window: Optional[int] = None, layout: Layout = "NLC",
            threads: Optional[int] = None) -> Union[str, bytes, List[Union[str, bytes]], npt.NDArray]: ...
def one_hot(sequences: Letters, layout: Layout = "NLC", dtype: OneHotDType = "uint8") -> npt.NDArray: ...
def from_one_hot(array: npt.NDArray, layout: Layout = "NLC", rna: bool = False) -> npt.NDArray[np.uint8]: ...

PathLike = Union[str, "os.PathLike[str]"]
Percent = Union[int, str]

def generate(length: Optional[int] = None, count: Optional[int] = None, *, a: Optional[Percent] = None,
             c: Optional[Percent] = None, g: Optional[Percent] = None, t: Optional[Percent] = None,
             gc: Optional[Percent] = None, rna: bool = False, seed: Optional[int] = None,
             first_record: Optional[int] = None, like: Optional[PathLike] = None, order: Optional[int] = None,
             shape: Optional[PathLike] = None, threads: Optional[int] = None,
             upper: bool = False) -> List[Tuple[str, str]]: ...
def letters(length: Optional[int] = None, count: Optional[int] = None, *, a: Optional[Percent] = None,
            c: Optional[Percent] = None, g: Optional[Percent] = None, t: Optional[Percent] = None,
            gc: Optional[Percent] = None, rna: bool = False, seed: Optional[int] = None,
            first_record: Optional[int] = None, like: Optional[PathLike] = None, order: Optional[int] = None,
            shape: Optional[PathLike] = None, threads: Optional[int] = None,
            upper: bool = False) -> npt.NDArray[np.uint8]: ...
def write(path: PathLike, length: Optional[int] = None, count: Optional[int] = None, *,
          a: Optional[Percent] = None, c: Optional[Percent] = None, g: Optional[Percent] = None,
          t: Optional[Percent] = None, gc: Optional[Percent] = None, rna: bool = False, seed: Optional[int] = None,
          first_record: Optional[int] = None, like: Optional[PathLike] = None, order: Optional[int] = None,
          shape: Optional[PathLike] = None, threads: Optional[int] = None, fasta: bool = False, fastq: bool = False,
          desktop: bool = False, quality: Optional[str] = None, paired: Optional[PathLike] = None,
          width: Optional[int] = None, upper: bool = False, lower: bool = False, prefix: Optional[str] = None,
          compress: bool = False, level: Optional[int] = None,
          no_eof_block: bool = False, index: bool = False, report: Optional[PathLike] = None) -> None: ...
