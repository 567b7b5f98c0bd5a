"""The Dask recipe of the README on a LocalCluster: each stem's row is fit_many's on the whole
cloud, whatever the partitions."""

import pathlib
import sys

import numpy as np
import pandas as pd

sys.path.insert(0, str(pathlib.Path(__file__).parent.parent / "recipes"))

import dask.dataframe as dd  # noqa: E402
from dask.distributed import Client, LocalCluster  # noqa: E402
from dask_recipe import fit_labelled  # noqa: E402

import vozedu  # noqa: E402


def test_map_partitions_of_fit_many_gives_each_stem_once():
    rng = np.random.default_rng(8)
    stems, n = 300, 30
    label = np.repeat(np.arange(stems), n)
    t = rng.uniform(0, 2 * np.pi, stems * n)
    r = np.repeat(rng.uniform(0.1, 0.5, stems), n) + rng.normal(0, 0.003, stems * n)
    centre = np.repeat(rng.uniform(0, 500, (stems, 2)), n, axis=0)
    cloud = pd.DataFrame({"x": centre[:, 0] + r * np.cos(t), "y": centre[:, 1] + r * np.sin(t), "stem": label})
    cloud = cloud.sample(frac=1, random_state=1).reset_index(drop=True)  # the scan's order, not the stems'
    cloud.loc[cloud["stem"] == 7, ["x", "y"]] = 1.0  # one stem of a single point, many times over
    expected, messages = vozedu.fit_many(cloud[["x", "y"]].to_numpy(), cloud["stem"].to_numpy())
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None) as cluster, \
            Client(cluster):
        got = fit_labelled(dd.from_pandas(cloud, npartitions=6), "stem").compute()
    got = got.sort_values("label").reset_index(drop=True)
    assert got["label"].tolist() == list(range(stems))
    ok = expected["ok"]
    for name in ["x", "y", "radius", "rms", "sigma", "standard_error_radius"]:
        assert np.array_equal(got[name].to_numpy()[ok], expected[name][ok]), name
    assert got["message"][7] == messages[7] and not got["ok"][7]
    assert got["message"].isna().sum() == stems - 1
