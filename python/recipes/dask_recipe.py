"""Circles of a point cloud too large for one machine: a Dask DataFrame of points with a label
column, every label's points brought into one partition, and fit_many on each partition.
Dask does the scheduling; vozedu fits the sets of a partition on that worker's threads.

    import dask.dataframe as dd
    from dask.distributed import Client
    from dask_recipe import fit_labelled

    client = Client("scheduler:8786")                 # or Client(LocalCluster()) on one machine
    cloud = dd.read_parquet("scan/*.parquet")         # columns x, y (and z), stem
    stems = fit_labelled(cloud, "stem", method="lsq").compute()
"""

from typing import Any

import dask.dataframe as dd
import numpy as np
import pandas as pd

import vozedu


def fit_partition(part: pd.DataFrame, label: str, columns: list[str], method: str, options: dict[str, Any]) -> pd.DataFrame:
    """fit_many on one partition: a row for each label in it, with its message."""
    rows, messages = vozedu.fit_many(part[columns].to_numpy(dtype=np.float64), part[label].to_numpy(), method,
                                     **options)
    out = pd.DataFrame(rows)
    out["message"] = pd.Series(messages, dtype=object)
    return out


def fit_labelled(cloud: dd.DataFrame, label: str, method: str = "lsq", columns: list[str] | None = None,
                 **options: Any) -> dd.DataFrame:
    """A Dask DataFrame with one row for each label of cloud, as fit_many gives it.

    The cloud is first shuffled on the label, so that each label's points lie in one partition
    (a label split over two partitions would be fitted twice, each time on part of its points).
    """
    columns = columns or [c for c in ("x", "y", "z") if c in cloud.columns]
    by_label = cloud.shuffle(on=label)
    meta = fit_partition(cloud._meta_nonempty.head(0), label, columns, method, options)  # the columns and types
    return by_label.map_partitions(fit_partition, label, columns, method, options, meta=meta)
