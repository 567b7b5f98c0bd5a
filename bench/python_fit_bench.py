#!/usr/bin/python3
"""vozedu.fit from Python against fit_bench, the same fit called from C++, on 10^6 points.

    PYTHONPATH=build/python/module /usr/bin/python3 bench/python_fit_bench.py build/bench/fit_bench

The points are fit_bench's own (radius 250 round grid coordinates, uniform noise of +-0.5, in
order round the circle), which it writes with --write-points=N, so that each fit does the same
work. Each call's wall time, median of the runs, is set beside fit_bench's real time, median of
five repetitions.
"""

import json
import statistics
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
        for _ in range(runs if name not in ("mic", "mzc") else max(3, runs // 5)):
            start = time.perf_counter()
            vozedu.fit(p, method, **keywords)
            samples.append(time.perf_counter() - start)
        times[name] = statistics.median(samples)
    return times


def bench_times(fit_bench):
    out = subprocess.run([fit_bench, f"--benchmark_filter=BM_Fit/.*/{N}$", "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, check=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            name = b["run_name"].split("/")[1]
            times[name] = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[b["time_unit"]]
    return times


def main():
    p = points(sys.argv[1], N)
    python = python_times(p, 21)
    cpp = bench_times(sys.argv[1])
    print(f"{'method':12} {'Python ms':>10} {'fit_bench ms':>13} {'ratio':>6}")
    for name, t in python.items():
        c = cpp[name]
        print(f"{name:12} {t * 1e3:10.1f} {c * 1e3:13.1f} {t / c:6.2f}")


if __name__ == "__main__":
    main()
