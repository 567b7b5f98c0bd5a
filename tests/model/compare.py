"""Drives vozedu-report and the exact-rational model (report_model.py) on generated inputs and
compares standard output, standard error and exit status byte for byte.

    compare.py PATH-OF-VOZEDU-REPORT

VOZEDU_MODEL_CASES (default 2000) sets the number of cases, VOZEDU_MODEL_SEED (default 20261216)
the generator's seed, VOZEDU_MODEL_JOBS (default 2) the number of worker processes. A failure
prints the seed, the first differing case with its input, and both results.
"""

import multiprocessing
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import report_model  # noqa: E402

PROGRAM = None


def init(program):
    global PROGRAM
    PROGRAM = program


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    number = int(os.path.basename(path)[5:-4])
    # both ways in: the file named on the command line, and standard input
    if number % 3 == 2:
        p = subprocess.run([PROGRAM], input=data, capture_output=True, timeout=120)
    else:
        p = subprocess.run([PROGRAM, path], capture_output=True, timeout=120)
    program = (p.stdout, p.stderr, p.returncode)
    model = report_model.report(data)
    kind = model[1].decode("utf-8").strip() if model[2] else ("report" if model[0] else "no report")
    if program == model:
        return number, kind, None
    return number, kind, (data, program, model)


def show(label, result):
    out, err, rc = result
    print("  %s: exit %d" % (label, rc))
    print("    stdout: %r" % out)
    print("    stderr: %r" % err)


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    cases = int(os.environ.get("VOZEDU_MODEL_CASES", "2000"))
    seed = int(os.environ.get("VOZEDU_MODEL_SEED", "20261216"))
    jobs = int(os.environ.get("VOZEDU_MODEL_JOBS", "2"))
    start = time.time()
    outcomes = {}
    failures = []
    with tempfile.TemporaryDirectory(prefix="vozedu-model-") as tmp:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--seed", str(seed),
                        "--count", str(cases), "--out", tmp], check=True)
        paths = sorted(os.path.join(tmp, n) for n in os.listdir(tmp))
        if len(paths) != cases:
            print("generator wrote %d cases, %d asked" % (len(paths), cases))
            return 1
        with multiprocessing.Pool(jobs, initializer=init, initargs=(program,)) as pool:
            for number, kind, diff in pool.imap_unordered(check, paths, chunksize=16):
                outcomes[kind] = outcomes.get(kind, 0) + 1
                if diff is None:
                    continue
                failures.append((number, diff))
    for number, diff in sorted(failures)[:1]:
        data, prog, model = diff
        print("seed %d: case %d differs (%d of %d cases differ)" % (seed, number, len(failures), cases))
        print("  input: %r" % data)
        show("vozedu-report", prog)
        show("model", model)
        where = first_difference(prog[0], model[0])
        if prog[0] != model[0]:
            print("  stdout differs from byte %d: program %r, model %r" %
                  (where, prog[0][max(0, where - 40):where + 40], model[0][max(0, where - 40):where + 40]))
        print("  again: VOZEDU_MODEL_SEED=%d VOZEDU_MODEL_CASES=%d %s %s %s" %
              (seed, number + 1, sys.executable, os.path.abspath(__file__), program))
    print("outcomes: " + ", ".join("%s %d" % kv for kv in sorted(outcomes.items())))
    print("seed %d, %d cases, %d differ, %.1f s" % (seed, cases, len(failures), time.time() - start))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
