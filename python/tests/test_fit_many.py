"""vozedu.fit_many against fit() on each set, and against scipy's least squares."""

import numpy as np
import pytest

import vozedu
from interrupt import seconds_late


def cloud(sets=40, n=20, seed=3):
    """Labelled arcs of stems, shuffled, with a set too small and one on a line among them."""
    rng = np.random.default_rng(seed)
    centres = rng.uniform(0, 100, (sets, 2))
    radii = rng.uniform(0.1, 0.4, sets)
    labels = np.repeat(np.arange(sets) * 7 + 1000, n)
    t = rng.uniform(0, 1.5 * np.pi, sets * n)
    r = np.repeat(radii, n) + rng.normal(0, 0.002, sets * n)
    points = np.repeat(centres, n, axis=0) + np.column_stack([r * np.cos(t), r * np.sin(t)])
    points[labels == 1000 + 7 * 5] = np.column_stack([np.arange(n), 2 * np.arange(n)])  # on a line
    keep = ~((labels == 1000 + 7 * 9) & (np.arange(sets * n) % n > 1))  # two points left
    order = rng.permutation(int(keep.sum()))
    return points[keep][order], labels[keep][order]


METHODS = [("lsq", {}), ("lsq", {"radius": 0.25}), ("lsq", {"inliers": 0.05}), ("hyper", {}), ("kasa", {}),
           ("mcc", {}), ("mic", {}), ("mzc", {}), ("lsq", {"inliers": "auto"})]


@pytest.mark.parametrize("method,keywords", METHODS)
def test_each_row_is_fit_of_its_set_to_the_last_bit(method, keywords):
    points, labels = cloud()
    rows, messages = vozedu.fit_many(points, labels, method, **keywords)
    assert rows["label"].tolist() == sorted(set(labels.tolist()))
    assert len(messages) == len(rows)
    failed = 0
    for row, message in zip(rows, messages):
        mine = points[labels == row["label"]]
        try:
            expected = vozedu.fit(mine, method, **keywords)
        except vozedu.FitError as e:
            failed += 1
            assert not row["ok"] and message == str(e) and np.isnan(row["radius"])
            assert row["points"] == len(mine)
            continue
        assert row["ok"] and message is None
        assert (row["x"], row["y"]) == tuple(expected.centre)
        for key in ["radius", "rms", "max_deviation", "mean_deviation", "roundness", "ront", "ronp", "ronv", "ronq",
                    "points"]:
            assert row[key] == getattr(expected, key), key
        assert (None if np.isnan(row["sigma"]) else row["sigma"]) == expected.sigma
        if expected.standard_errors:
            assert row["standard_error_x"] == expected.standard_errors.x
            assert row["iterations"] == expected.iterations
            if "radius" not in keywords:
                assert row["standard_error_radius"] == expected.standard_errors.radius
        if method == "mzc":
            assert (row["inner_radius"], row["outer_radius"]) == (expected.inner_radius, expected.outer_radius)
        if "inliers" in keywords:
            assert row["inlier_distance"] == expected.inlier_distance
    assert sum(m is not None for m in messages) == failed


def test_the_geometric_fit_is_scipys_least_squares():
    from scipy.optimize import least_squares
    points, labels = cloud()
    rows, _ = vozedu.fit_many(points, labels)
    for row in rows[rows["ok"]]:
        p = points[labels == row["label"]]
        start = np.append(p.mean(axis=0), 0.2)
        ref = least_squares(lambda c: np.hypot(p[:, 0] - c[0], p[:, 1] - c[1]) - c[2], start, xtol=1e-15, ftol=1e-15).x
        assert row["radius"] == pytest.approx(ref[2], abs=1e-7)
        assert row["x"] == pytest.approx(ref[0], abs=1e-7)


def test_threads_labels_and_points_in_space():
    points, labels = cloud()
    one, _ = vozedu.fit_many(points, labels, threads=1)
    many, _ = vozedu.fit_many(points, labels, threads=7)
    assert one.tobytes() == many.tobytes()
    # Strings sort as strings; labels far apart as integers are sorted by NumPy.
    names = np.array([f"stem{v}" for v in labels])
    by_name, _ = vozedu.fit_many(points, names)
    assert by_name["label"].tolist() == sorted(set(names.tolist()))
    for far in [labels.astype(np.int64) * 10**12, labels.astype(np.uint64) + np.uint64(2**63),
                np.where(labels == labels[0], np.iinfo(np.int64).min, np.iinfo(np.int64).max - labels)]:
        spread, _ = vozedu.fit_many(points, far)
        assert spread["label"].tolist() == sorted(set(far.tolist())) and spread["label"].dtype == far.dtype
    small, _ = vozedu.fit_many(points, (labels - 1000).astype(np.int16))
    assert np.array_equal(small["radius"], one["radius"], equal_nan=True) and small["label"].dtype == np.int16
    lifted = np.column_stack([points, 0.5 * points[:, 0] + 3])
    space, _ = vozedu.fit_many(lifted, labels, "mzc")
    assert "z" in space.dtype.names and "flatness" in space.dtype.names
    k = space["label"][0]
    expected = vozedu.fit(lifted[labels == k], "mzc")
    assert (space["x"][0], space["y"][0], space["z"][0]) == tuple(expected.centre)


@pytest.mark.parametrize("call,error", [
    (lambda: vozedu.fit_many(np.zeros((5, 2)), np.zeros(4)), vozedu.FitError),
    (lambda: vozedu.fit_many(np.zeros((5, 2)), np.zeros(5), threads=0), vozedu.FitError),
    (lambda: vozedu.fit_many(np.zeros((5, 2)), np.zeros(5), "circle"), vozedu.FitError),
    (lambda: vozedu.fit_many(np.zeros((5, 2), complex), np.zeros(5)), TypeError),
])
def test_wrong_calls_raise(call, error):
    with pytest.raises(error):
        call()


def test_no_points_no_rows():
    rows, messages = vozedu.fit_many(np.zeros((0, 2)), np.zeros(0, dtype=np.int64))
    assert len(rows) == 0 and messages == []


def test_a_point_set_of_a_file_is_fitted_by_its_names(tmp_path):
    points, labels = cloud(sets=6)
    file = tmp_path / "stems.txt"
    file.write_text("".join(f"stem{k} {x!r} {y!r}\n" for k, (x, y) in zip(labels, points)))
    read = vozedu.read_points(file)
    names, index = np.unique(np.array(read.names), return_inverse=True)
    rows, _ = vozedu.fit_many(read, index)
    for row in rows[rows["ok"]]:
        expected = vozedu.fit(points[labels == int(names[row["label"]].removeprefix("stem"))])
        assert row["radius"] == expected.radius


def test_ctrl_c_ends_many_fits_soon():
    sets, n = 3 * 10**4, 20
    t = np.random.default_rng(4).uniform(0, 2 * np.pi, sets * n)
    points = np.column_stack([np.cos(t), np.sin(t)]) + np.repeat(np.arange(sets), n)[:, None]
    labels = np.repeat(np.arange(sets), n)
    late = seconds_late(lambda: vozedu.fit_many(points, labels, "mic", threads=2), 0.3)
    # Not a measure of speed, which a loaded machine's scheduler decides: the work takes seconds,
    # and an interrupt that waited for it would come that late. The bench measures the delay.
    assert late < 1.0, f"the interrupt took effect {late:.3f} s after it came"
