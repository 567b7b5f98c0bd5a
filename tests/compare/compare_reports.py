#!/usr/bin/python3
"""Runs a candidate vozedu-report and a reference one on the same inputs and holds the candidate
to the reference byte for byte: standard output, standard error and exit status.

    compare_reports.py --reference EXE --work DIR [--generator PY] [--seed-inputs DIR]
                       [--seed S] [--count N] -- CANDIDATE [ARGS...]

CANDIDATE is the command that starts the candidate, an emulator first where there is one
(qemu-aarch64 -L ..., wine64). The inputs are N texts from the generator with seed S, written
once under DIR, then the texts in --seed-inputs; each is given on standard input. A few argument
cases (the version data, the usage text, a missing file) follow. VOZEDU_COMPARE_COUNT and
VOZEDU_COMPARE_SEED override N and S.
"""

import argparse
import concurrent.futures
import os
import pathlib
import subprocess
import sys

# The argument cases: each is run with empty standard input.
ARGUMENT_CASES = [
    ["--version"],
    ["--help"],
    ["one", "two"],
    ["/nonexistent-vozedu-dir/points.txt"],
]


def generated_inputs(generator, work, seed, count):
    out = work / f"inputs-seed{seed}-count{count}"
    done = out / ".complete"
    if not done.exists():
        out.mkdir(parents=True, exist_ok=True)
        subprocess.run([sys.executable, str(generator), "--seed", str(seed), "--count", str(count),
                        "--out", str(out)], check=True)
        done.touch()
    return sorted(p for p in out.iterdir() if p.name.startswith("case-"))


def run(command, stdin_bytes, timeout):
    p = subprocess.run(command, input=stdin_bytes, capture_output=True, timeout=timeout)
    return p.stdout, p.stderr, p.returncode


def first_difference(a, b):
    """Where two byte strings part, with a little of each around it."""
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    lo = max(0, at - 40)
    return f"at byte {at}: reference {a[lo:at + 40]!r}, candidate {b[lo:at + 40]!r}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--reference", required=True)
    ap.add_argument("--work", required=True, type=pathlib.Path)
    ap.add_argument("--generator", type=pathlib.Path)
    ap.add_argument("--seed-inputs", type=pathlib.Path)
    ap.add_argument("--seed", type=int, default=int(os.environ.get("VOZEDU_COMPARE_SEED", "9")))
    ap.add_argument("--count", type=int, default=int(os.environ.get("VOZEDU_COMPARE_COUNT", "400")))
    ap.add_argument("candidate", nargs="+")
    args = ap.parse_args()

    cases = []  # (name, arguments, stdin bytes)
    if args.generator and args.generator.exists():
        for p in generated_inputs(args.generator, args.work, args.seed, args.count):
            cases.append((p.name, [], p.read_bytes()))
    else:
        print(f"no generator at {args.generator}: the committed inputs only")
    if args.seed_inputs:
        for p in sorted(args.seed_inputs.iterdir()):
            cases.append((f"{args.seed_inputs.name}/{p.name}", [], p.read_bytes()))
    for a in ARGUMENT_CASES:
        cases.append((" ".join(a), a, b""))

    # An emulator's first start may set itself up (wine creates its prefix) and say so.
    run(args.candidate + ["--version"], b"", 600)

    def compare(case):
        name, arguments, data = case
        ref = run([args.reference] + arguments, data, 120)
        got = run(args.candidate + arguments, data, 120)
        # wine's own client can lose its server while another run starts or ends it; that
        # failure is the emulator's, not the program's, and a second start runs the case.
        for _ in range(2):
            if not got[1].startswith(b"wine client error"):
                break
            got = run(args.candidate + arguments, data, 120)
        problems = []
        for what, r, g in (("stdout", ref[0], got[0]), ("stderr", ref[1], got[1])):
            if r != g:
                problems.append(f"{what} {first_difference(r, g)}")
        if ref[2] != got[2]:
            problems.append(f"exit status: reference {ref[2]}, candidate {got[2]}")
        return name, problems, ref[2]

    jobs = int(os.environ.get("VOZEDU_COMPARE_JOBS", str(os.cpu_count() or 1)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(compare, cases))

    mismatched = [(n, p) for n, p, _ in results if p]
    statuses = {}
    for _, _, status in results:
        statuses[status] = statuses.get(status, 0) + 1
    print(f"{len(results)} cases, exit statuses {dict(sorted(statuses.items()))}, "
          f"{len(mismatched)} mismatched")
    for name, problems in mismatched[:20]:
        for p in problems:
            print(f"MISMATCH {name}: {p}")
    return 1 if mismatched else 0


if __name__ == "__main__":
    sys.exit(main())
