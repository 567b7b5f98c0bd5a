"""The module vozedu against vozedu-report: the same numbers, the same messages, the points
read where they lie and the interpreter free while the work runs."""

import ast
import json
import os
import pathlib
import subprocess
import threading
import time
import tracemalloc

import numpy as np
import pytest

import vozedu

REPORT = os.environ["VOZEDU_REPORT"]
HERE = pathlib.Path(__file__).parent

# Eight points exactly 10 from (674042.5, 6580123.25), as a surveyor types them.
GRID = np.array([[674052.5, 6580123.25], [674048.5, 6580131.25], [674042.5, 6580133.25],
                 [674036.5, 6580131.25], [674032.5, 6580123.25], [674036.5, 6580115.25],
                 [674042.5, 6580113.25], [674048.5, 6580115.25]])
# Gander, Golub and Strebel (1994).
GGS = np.array([[1, 7], [2, 6], [5, 8], [7, 7], [9, 5], [3, 7]], dtype=float)


def noisy_arc(n, seed=1):
    """A 60 degree arc in grid coordinates with a millimetre of noise and one stray point."""
    rng = np.random.default_rng(seed)
    t = rng.uniform(0, np.pi / 3, n)
    r = 25 + rng.normal(0, 0.001, n)
    points = np.column_stack([674042.5 + r * np.cos(t), 6580123.25 + r * np.sin(t)])
    points[n // 2] += 3
    return points


def text_of(points):
    return "".join(f"{x!r} {y!r}\n" for x, y in points)


def report(args, text):
    return subprocess.run([REPORT, *args], input=text.encode(), capture_output=True, check=False)


def report_json(args, points):
    done = report([*args, "--json"], text_of(points))
    assert done.returncode == 0, done.stderr
    # The points' names, one for each, are a table the module leaves out, as it does residuals.
    return {**json.loads(done.stdout), "names": None}


CASES = [
    (method, keywords)
    for method in ["lsq", "hyper", "kasa", "mcc", "mic", "mzc"]
    for keywords in [{}, {"inliers": 0.05}]
] + [("lsq", {"radius": 25}), ("lsq", {"radius": "25", "inliers": "0.05"}),
     ("mzc", {"residuals": "none"}), ("lsq", {"inliers": 0.05, "residuals": "none"})]


@pytest.mark.parametrize("method,keywords", CASES)
@pytest.mark.parametrize("points", [GGS, noisy_arc(200)], ids=["ggs", "arc"])
def test_every_method_is_the_front_ends_json(method, keywords, points):
    if "inliers" in keywords and points is GGS:
        keywords = {**keywords, "inliers": 1.0}
    args = [f"--fit={method}"] + [f"--{k}={v}" for k, v in keywords.items()]
    expected = report_json(args, points)
    result = vozedu.fit(points, method, **keywords)
    assert result.to_dict() == expected
    assert list(result.to_dict()) == list(expected)  # and in its order
    assert result.method == method
    assert result.centre == (expected["centre"]["x"], expected["centre"]["y"])
    assert result.centre.x == expected["centre"]["x"]
    assert result.radius == expected["radius"]
    if "residuals" in expected:
        assert isinstance(result.residuals, np.ndarray) and result.residuals.dtype == np.float64
        assert result.residuals.tolist() == expected["residuals"]
    else:
        with pytest.raises(AttributeError):
            result.residuals  # noqa: B018
    if "inliers" in expected:
        assert result.inliers.dtype == np.bool_
        assert result.inliers.tolist() == expected["inliers"]
    if "standard_errors" in expected:
        assert result.standard_errors._asdict() == expected["standard_errors"]


def test_every_way_of_giving_points_gives_one_result():
    expected = vozedu.fit(GGS, "mzc").to_dict()
    for points in [GGS.tolist(), np.asfortranarray(GGS), np.hstack([GGS, GGS])[:, :2], GGS.astype(np.int32),
                   GGS.astype(np.float32), tuple(map(tuple, GGS)), GGS.T.copy().T]:
        assert vozedu.fit(points, "mzc").to_dict() == expected


def error_of_report(args, text):
    done = report(args, text)
    assert done.returncode != 0 and done.stdout == b""
    return done.stderr.decode().removeprefix("vozedu-report: ").split(" (see ")[0].strip()


@pytest.mark.parametrize("points,method,keywords,args", [
    ([[1, 1], [2, 2]], "lsq", {}, ["--fit=lsq"]),
    ([[1, 1], [1, 1], [2, 2]], "mzc", {}, ["--fit=mzc"]),
    ([[0, 0], [1, 1], [2, 2], [3, 3]], "hyper", {}, ["--fit=hyper"]),
    (GGS, "lsq", {"radius": -2}, ["--radius=-2"]),
    (GGS, "lsq", {"radius": "abc"}, ["--radius=abc"]),
    (GGS, "lsq", {"radius": float("inf")}, ["--radius=inf"]),
    (GGS, "mcc", {"inliers": 0}, ["--fit=mcc", "--inliers=0"]),
    (GGS, "mzc", {"radius": 5}, ["--fit=mzc", "--radius=5"]),
    (GGS, "circle", {}, ["--fit=circle"]),
    (GGS, "lsq", {"residuals": "some"}, ["--residuals=some"]),
])
def test_each_error_is_the_front_ends_message(points, method, keywords, args):
    message = error_of_report(args, text_of(points))
    with pytest.raises(vozedu.FitError) as raised:
        vozedu.fit(points, method, **keywords)
    assert str(raised.value) == message
    assert isinstance(raised.value, ValueError)


@pytest.mark.parametrize("call,error", [
    (lambda: vozedu.fit(GGS, svg="figure.svg"), TypeError),
    (lambda: vozedu.fit(GGS, json=True), TypeError),
    (lambda: vozedu.fit(GGS, help=True), TypeError),
    (lambda: vozedu.fit(GGS, no_such_option=1), TypeError),
    (lambda: vozedu.fit(GGS, fit="mzc"), TypeError),
    (lambda: vozedu.fit(GGS, radius=True), TypeError),
    (lambda: vozedu.fit(GGS, radius=[5]), TypeError),
    (lambda: vozedu.fit(GGS, "chords"), vozedu.FitError),
    (lambda: vozedu.fit(np.zeros((5, 4))), vozedu.FitError),
    (lambda: vozedu.fit(np.zeros(6)), vozedu.FitError),
    (lambda: vozedu.fit([["a", "b"], ["c", "d"], ["e", "f"]]), vozedu.FitError),
    (lambda: vozedu.read_points(HERE / "no such file.txt"), FileNotFoundError),
    (lambda: vozedu.read_points(HERE, fit="lsq"), TypeError),
])
def test_wrong_calls(call, error):
    with pytest.raises(error):
        call()


def test_points_are_read_where_they_lie():
    points = noisy_arc(10**6)
    vozedu.fit(points[:1000])  # the module's first call makes what it keeps
    tracemalloc.start()
    try:
        in_place = vozedu.fit(points, "kasa", residuals="none")
        _, peak_in_place = tracemalloc.get_traced_memory()
        tracemalloc.reset_peak()
        copied = vozedu.fit(np.asfortranarray(points), "kasa", residuals="none")
        _, peak_copied = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert in_place.to_dict() == copied.to_dict()
    # A copy of 10^6 points is 16 MB, which tracemalloc sees NumPy take; the array's own
    # points take nothing.
    assert peak_copied >= points.nbytes
    assert peak_in_place < points.nbytes // 100


def test_the_interpreter_runs_on_during_a_fit():
    points = noisy_arc(10**6)
    stamps, stop = [], threading.Event()

    def tick():
        while not stop.is_set():
            stamps.append(time.perf_counter())

    thread = threading.Thread(target=tick)
    thread.start()
    try:
        time.sleep(0.01)
        start = time.perf_counter()
        vozedu.fit(points, "lsq")
        end = time.perf_counter()
    finally:
        stop.set()
        thread.join()
    # The ticks in the middle of the fit's time, where only C++ works.
    middle = [s for s in stamps if start + 0.2 * (end - start) < s < end - 0.2 * (end - start)]
    assert len(middle) > 10, f"{len(middle)} ticks in a fit of {end - start:.3f} s"


def test_read_points_is_the_front_ends_reader(tmp_path):
    file = tmp_path / "punkter.txt"
    lines = "Punkt N E\r\n" + text_of(GRID).replace("\n", "\r\n", 3) + "# slut\n\n"
    file.write_bytes(lines.encode())
    points, names = vozedu.read_points(file)
    assert points.dtype == np.float64 and points.shape == (8, 2)
    assert points.tolist() == GRID.tolist()
    expected = json.loads(subprocess.run([REPORT, "--fit=mzc", "--json", str(file)], capture_output=True,
                                         check=True).stdout)
    assert names == expected["names"] == [str(line) for line in range(2, 10)]
    assert expected["skipped_lines"] == 3
    got = vozedu.fit(points, "mzc").to_dict()
    assert got == {**expected, "skipped_lines": 0, "skipped": [], "names": None}
    assert vozedu.read_points(str(file))[0].tolist() == points.tolist()
    (tmp_path / "empty.txt").write_bytes(b"")
    assert vozedu.read_points(tmp_path / "empty.txt")[0].shape == (0, 2)


EXAMPLE = "123.456 456.123\n234.543 543.123\n765.344 122.344\n"


@pytest.mark.parametrize("text", [EXAMPLE, text_of(GGS), "1 7\r\n2 6\r5 8\n7 7\n9 5\n3 7", "1 1\n2 2\n", ""])
def test_chord_report_is_the_front_ends_lines(text):
    done = report([], text)
    assert done.returncode == 0
    expected = done.stdout.decode().split("\n")[:-1] if done.stdout else []
    assert vozedu.chord_report(text) == expected
    assert vozedu.chord_report(text.encode()) == expected


def test_chord_report_error_keeps_the_lines_before_it():
    text = "0 0\n0 5\n5 5\n"
    done = report(["--fit=chords"], text)
    assert done.returncode == 1
    with pytest.raises(vozedu.FitError) as raised:
        vozedu.chord_report(text)
    assert str(raised.value) == done.stderr.decode().strip()
    assert raised.value.lines == done.stdout.decode().split("\n")[:-1]


def test_help_shows_an_example_of_each_and_the_stub_names_them():
    public = ["fit", "read_points", "chord_report", "FitResult", "FitError"]
    for name in public:
        doc = getattr(vozedu, name).__doc__
        assert doc and ">>>" in doc, name
    assert ">>>" in vozedu.FitResult.to_dict.__doc__
    assert vozedu.fit.__doc__.startswith("fit(points, method=\"lsq\", *, radius=None, inliers=None")
    stub = ast.parse((HERE.parent / "vozedu.pyi").read_text())
    stubbed = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert set(public) <= stubbed


# A tilted ring in space: eight points 10 from (1, 2, 3) in the plane whose normal is (0, 0.6, 0.8).
TILTED = np.array([[1 + 10 * np.cos(a), 2 + 8 * np.sin(a), 3 - 6 * np.sin(a)]
                   for a in np.arange(8) * np.pi / 4 + 0.1])


@pytest.mark.parametrize("method", ["lsq", "mzc"])
def test_points_in_space_are_fitted_in_their_plane_as_by_the_front_end(method):
    text = "".join(f"{x!r} {y!r} {z!r}\n" for x, y, z in TILTED)
    done = report([f"--fit={method}", "--json"], text)
    assert done.returncode == 0, done.stderr
    expected = {**json.loads(done.stdout), "names": None}
    result = vozedu.fit(TILTED, method)
    assert result.to_dict() == expected
    assert result.radius == pytest.approx(10, rel=1e-12)
    assert abs(result.normal[2]) == pytest.approx(0.8, rel=1e-12)


def test_read_points_takes_the_reading_options_and_gives_the_names(tmp_path):
    file = tmp_path / "total.csv"
    rows = [f"K{i};{y!r};{x!r};12,5".replace(".", ",") for i, (x, y) in enumerate(GRID, start=1)]
    file.write_bytes(("PktNr;Norr;\xd6st;H\xf6jd\r\n" + "\r\n".join(rows) + "\r\n").encode("cp1252"))
    points, names = vozedu.read_points(file)
    assert names == [f"K{i}" for i in range(1, 9)]
    assert points.shape == (8, 3) and points[:, :2].tolist() == GRID.tolist()
    flat, _ = vozedu.read_points(file, plane="xy")
    assert flat.shape == (8, 2) and flat.tolist() == GRID.tolist()
    swapped, _ = vozedu.read_points(file, columns="name,e,n,h")
    assert swapped[:, :2].tolist() == GRID[:, ::-1].tolist()
    with pytest.raises(vozedu.FitError, match="columns"):
        vozedu.read_points(file, columns="name,q,n,h")
