#!/usr/bin/python3
"""What a call of the module costs beside NumPy and pandas doing the same work, side by side.

    PYTHONPATH=build/python/module /usr/bin/python3 benchmarks/python_fit_bench.py [ROUNDS]

Four ratios, each the module's time over the other's (lower is better), with their goals:
  fit        vozedu.fit(p, "kasa") on 20 points / one numpy.linalg.lstsq Kasa fit      <= 0.3
  fit_many   10^4 sets of 20 points by lsq / a NumPy batched Gauss-Newton, 8 steps
             from Kasa, vectorised over the sets                                       <= 0.25
  read       read_points on a plain 10^6-line "x y" file / numpy.loadtxt               <= 0.3
             ... / pandas.read_csv (C engine)                                          <= 1
  threads    one thread's time over four threads' for four fits of 10^5 points each   >= 2.5
Each side is timed in turns, ROUNDS times (default 5), and the fastest of each is kept: on a
machine that others share, the fastest run is the one they disturbed least.
"""

import os
import sys
import tempfile
import threading
import time

import numpy as np

import vozedu


def fastest(f, repeat, number=1):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        for _ in range(number):
            f()
        best = min(best, (time.perf_counter() - start) / number)
    return best


def arcs(sets, n, seed=1):
    rng = np.random.default_rng(seed)
    t = rng.uniform(0, 2 * np.pi, (sets, n))
    r = rng.uniform(1, 3, (sets, 1)) + rng.normal(0, 0.01, (sets, n))
    c = rng.uniform(-100, 100, (sets, 1, 2))
    return c + np.stack([r * np.cos(t), r * np.sin(t)], axis=-1)


def numpy_kasa(p):
    x, y = p[:, 0], p[:, 1]
    a = np.column_stack([x, y, np.ones(len(x))])
    c = np.linalg.lstsq(a, x * x + y * y, rcond=None)[0]
    cx, cy = c[0] / 2, c[1] / 2
    return cx, cy, np.sqrt(c[2] + cx * cx + cy * cy)


def numpy_batched_gauss_newton(p, steps=8):
    """Kasa for every set at once, then Gauss-Newton steps on the geometric distances."""
    x, y = p[..., 0], p[..., 1]
    a = np.stack([x, y, np.ones_like(x)], axis=-1)
    b = x * x + y * y
    ata = np.einsum("sni,snj->sij", a, a)
    atb = np.einsum("sni,sn->si", a, b)
    c = np.linalg.solve(ata, atb[..., None])[..., 0]
    cx, cy = c[:, 0] / 2, c[:, 1] / 2
    r = np.sqrt(c[:, 2] + cx * cx + cy * cy)
    for _ in range(steps):
        dx, dy = x - cx[:, None], y - cy[:, None]
        d = np.hypot(dx, dy)
        j = np.stack([-dx / d, -dy / d, -np.ones_like(d)], axis=-1)
        res = d - r[:, None]
        jtj = np.einsum("sni,snj->sij", j, j)
        jtr = np.einsum("sni,sn->si", j, res)
        step = np.linalg.solve(jtj, -jtr[..., None])[..., 0]
        cx, cy, r = cx + step[:, 0], cy + step[:, 1], r + step[:, 2]
    return cx, cy, r


def ratio_fit(rounds):
    p = arcs(1, 20)[0]
    ours = fastest(lambda: vozedu.fit(p, "kasa"), rounds, 20000)
    theirs = fastest(lambda: numpy_kasa(p), rounds, 20000)
    return ours, theirs


def ratio_fit_many(rounds):
    p = arcs(10**4, 20)
    flat, labels = p.reshape(-1, 2), np.repeat(np.arange(10**4), 20)
    rows, _ = vozedu.fit_many(flat, labels)
    cx, cy, r = numpy_batched_gauss_newton(p)
    assert np.allclose(rows["radius"], r, atol=1e-9), "the two fits disagree"
    ours = fastest(lambda: vozedu.fit_many(flat, labels), rounds)
    theirs = fastest(lambda: numpy_batched_gauss_newton(p), rounds)
    return ours, theirs


def ratio_read(rounds):
    import pandas
    p = arcs(1, 10**6)[0] * 1000
    with tempfile.TemporaryDirectory() as folder:
        name = os.path.join(folder, "xy.txt")
        np.savetxt(name, p, fmt="%.4f")
        assert np.array_equal(vozedu.read_points(name).points, np.loadtxt(name))
        ours = fastest(lambda: vozedu.read_points(name).points, rounds)
        loadtxt = fastest(lambda: np.loadtxt(name), rounds)
        pandas_c = fastest(lambda: pandas.read_csv(name, sep=" ", header=None, engine="c").to_numpy(), rounds)
    return ours, loadtxt, pandas_c


def ratio_threads(rounds):
    sets = [arcs(1, 10**5, seed=s)[0] for s in range(4)]

    def run(threads):
        def one(chunk):
            for p in chunk:
                vozedu.fit(p, "lsq")
        chunks = [sets[i::threads] for i in range(threads)]
        workers = [threading.Thread(target=one, args=(c,)) for c in chunks]
        for w in workers:
            w.start()
        for w in workers:
            w.join()

    return fastest(lambda: run(1), rounds), fastest(lambda: run(4), rounds)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    ours, theirs = ratio_fit(rounds)
    print(f"fit       {ours * 1e6:9.2f} us   numpy lstsq Kasa {theirs * 1e6:9.2f} us   ratio {ours / theirs:5.2f} (<= 0.3)")
    ours, theirs = ratio_fit_many(rounds)
    print(f"fit_many  {ours * 1e3:9.2f} ms   numpy batched GN {theirs * 1e3:9.2f} ms   ratio {ours / theirs:5.2f} (<= 0.25)")
    ours, loadtxt, pandas_c = ratio_read(rounds)
    print(f"read      {ours * 1e3:9.2f} ms   numpy.loadtxt    {loadtxt * 1e3:9.2f} ms   ratio {ours / loadtxt:5.2f} (<= 0.3)")
    print(f"          {'':12} pandas C reader  {pandas_c * 1e3:9.2f} ms   ratio {ours / pandas_c:5.2f} (<= 1)")
    one, four = ratio_threads(rounds)
    print(f"threads   1: {one * 1e3:7.2f} ms   4: {four * 1e3:7.2f} ms   speed-up {one / four:5.2f} (>= 2.5)")


if __name__ == "__main__":
    main()
