# Types of the module vozedu, for editors and type checkers.
from os import PathLike
from typing import Any, NamedTuple

import numpy as np
import numpy.typing as npt

class FitError(ValueError):
    lines: list[str]  # chord_report() only: the lines before the error

class Centre(NamedTuple):
    x: float
    y: float

class StandardErrors(NamedTuple):
    x: float | None
    y: float | None
    radius: float | None

class FitResult:
    # The keys of vozedu-report's JSON object; those after roundness as the method has them.
    method: str
    points: int
    skipped_lines: int
    centre: Centre
    radius: float
    rms: float
    sigma: float | None
    max_deviation: float
    mean_deviation: float
    roundness: float
    residuals: npt.NDArray[np.float64]
    standard_errors: StandardErrors
    iterations: int
    inliers: npt.NDArray[np.bool_]
    defining_points: list[int]
    inner_radius: float
    outer_radius: float
    def __getattr__(self, name: str) -> Any: ...
    def to_dict(self) -> dict[str, Any]: ...

def fit(
    points: npt.ArrayLike,
    method: str = "lsq",
    *,
    radius: float | str | None = None,
    inliers: float | str | None = None,
    **options: Any,
) -> FitResult: ...
def read_points(
    path: str | PathLike[str], **options: Any
) -> tuple[npt.NDArray[np.float64], list[str]]: ...
def chord_report(text: str | bytes) -> list[str]: ...
