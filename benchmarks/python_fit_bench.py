#!/usr/bin/python3
"""vozedu.fit from Python against fit_bench, the same fit called from C++, on 10^6 points.

    PYTHONPATH=build/python/module /usr/bin/python3 benchmarks/python_fit_bench.py build/benchmarks/fit_bench

The points are fit_bench's own (radius 250 round grid coordinates, uniform noise of +-0.5, in
order round the circle), which it writes with --write-points=N, so that each fit does the same
work. The two are run in turns, ROUNDS times (default 5), and each method's fastest time of each
side is set beside the other's: on a machine that others use too, the fastest run is the one
they disturbed least, and taking turns gives both sides the same spells of load. Pin both to
the same cores to compare like with like:

    taskset -c 6,7 /usr/bin/python3 benchmarks/python_fit_bench.py build/benchmarks/fit_bench [ROUNDS]
"""

import json
import subprocess
import sys
import time

import numpy as np

import vozedu

N = 10**6
CASES = {"lsq": {}, "hyper": {}, "kasa": {}, "mcc": {}, "mic": {}, "mzc": {}, "lsq_inliers": {"inliers": 1.0}}


def points(fit_bench, n):
    raw = subprocess.run([fit_bench, f"--write-points={n}"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.float64).reshape(n, 2)


def python_times(p, runs):
    times = {}
    for name, keywords in CASES.items():
        method = name.split("_")[0]
        vozedu.fit(p, method, **keywords)
        samples = []
        for _ in range(runs if name not in ("mic", "mzc") else 5):  # as many as fit_bench repeats
            start = time.perf_counter()
            vozedu.fit(p, method, **keywords)
            samples.append(time.perf_counter() - start)
        times[name] = min(samples)
    return times


def bench_times(fit_bench):
    out = subprocess.run([fit_bench, f"--benchmark_filter=BM_Fit/.*/{N}$", "--benchmark_format=json",
                          "--benchmark_repetitions=5"],
                         capture_output=True, check=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            name = b["run_name"].split("/")[1]
            t = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[b["time_unit"]]
            times[name] = min(t, times.get(name, t))
    return times


def fastest(rounds):
    return {name: min(r[name] for r in rounds) for name in rounds[0]}


def main():
    p = points(sys.argv[1], N)
    python_rounds, cpp_rounds = [], []
    for _ in range(int(sys.argv[2]) if len(sys.argv) > 2 else 5):
        python_rounds.append(python_times(p, 11))
        cpp_rounds.append(bench_times(sys.argv[1]))
    python, cpp = fastest(python_rounds), fastest(cpp_rounds)
    print(f"{'method':12} {'Python ms':>10} {'fit_bench ms':>13} {'ratio':>6}")
    for name, t in python.items():
        c = cpp[name]
        print(f"{name:12} {t * 1e3:10.1f} {c * 1e3:13.1f} {t / c:6.2f}")


if __name__ == "__main__":
    main()
