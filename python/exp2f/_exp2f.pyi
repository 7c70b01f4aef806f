# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""The types of the extension: exp2f, a ufunc with one loop, float32 ->
float32, and the library's version."""

from typing import Any, Literal, Protocol, TypeVar, overload

import numpy as np
from numpy.typing import ArrayLike, DTypeLike, NDArray

_Array = TypeVar("_Array", bound=NDArray[Any])
_Casting = Literal["no", "equiv", "safe", "same_kind", "unsafe"]
_Order = Literal["K", "A", "C", "F"] | None
_Where = bool | np.bool_ | NDArray[np.bool_] | ArrayLike
# The scalars that cast safely to float32 (a Python float or int is a
# float64 or int64 to NumPy 1.x, and needs dtype=np.float32).
_Float32Scalar = np.float32 | np.float16 | np.int8 | np.int16 | np.uint8 | np.uint16 | np.bool_ | bool | float | int

class _SupportsArrayUFunc(Protocol):
    def __array_ufunc__(self, ufunc: np.ufunc, method: str, *inputs: Any, **kwargs: Any) -> Any: ...

class _Exp2fUFunc(np.ufunc):  # type: ignore[misc]
    @property
    def __name__(self) -> Literal["exp2f"]: ...
    @property
    def nin(self) -> Literal[1]: ...
    @property
    def nout(self) -> Literal[1]: ...
    @property
    def nargs(self) -> Literal[2]: ...
    @property
    def ntypes(self) -> Literal[1]: ...
    @property
    def types(self) -> list[str]: ...
    @property
    def identity(self) -> None: ...
    @property
    def signature(self) -> None: ...
    @property
    def reduce(self) -> None: ...
    @property
    def accumulate(self) -> None: ...
    @property
    def reduceat(self) -> None: ...
    @property
    def outer(self) -> None: ...
    # A scalar gives a float32 scalar, an array (or a nested sequence) a
    # float32 array, or out itself; pandas, xarray and Dask objects give
    # their own kind, through __array_ufunc__.
    @overload
    def __call__(
        self,
        x: _Float32Scalar,
        /,
        out: None = ...,
        *,
        where: _Where = ...,
        casting: _Casting = ...,
        order: _Order = ...,
        dtype: DTypeLike = ...,
        subok: bool = ...,
        signature: str | tuple[str | None, str | None] = ...,
        extobj: list[Any] = ...,
    ) -> np.float32: ...
    @overload
    def __call__(
        self,
        x: ArrayLike,
        /,
        out: _Array | tuple[_Array],
        *,
        where: _Where = ...,
        casting: _Casting = ...,
        order: _Order = ...,
        dtype: DTypeLike = ...,
        subok: bool = ...,
        signature: str | tuple[str | None, str | None] = ...,
        extobj: list[Any] = ...,
    ) -> _Array: ...
    @overload
    def __call__(
        self,
        x: np.ndarray[Any, Any] | list[Any] | tuple[Any, ...],
        /,
        out: None = ...,
        *,
        where: _Where = ...,
        casting: _Casting = ...,
        order: _Order = ...,
        dtype: DTypeLike = ...,
        subok: bool = ...,
        signature: str | tuple[str | None, str | None] = ...,
        extobj: list[Any] = ...,
    ) -> NDArray[np.float32]: ...
    @overload
    def __call__(
        self,
        x: _SupportsArrayUFunc | ArrayLike,
        /,
        out: None = ...,
        *,
        where: _Where = ...,
        casting: _Casting = ...,
        order: _Order = ...,
        dtype: DTypeLike = ...,
        subok: bool = ...,
        signature: str | tuple[str | None, str | None] = ...,
        extobj: list[Any] = ...,
    ) -> Any: ...
    def at(self, a: NDArray[Any], indices: ArrayLike, /) -> None: ...

exp2f: _Exp2fUFunc
__version__: str

def _digest(patterns: ArrayLike, /) -> int: ...
def _array(out: NDArray[np.float32], x: NDArray[np.float32], /) -> None: ...
def _loop_held_gil() -> bool | None: ...

_addresses: dict[str, int]
